#pragma once

#include <QStringView>

// Key material anywhere inside a text: what must never be looked up, logged or kept, however
// much ordinary text surrounds it. Each test is linear in the text's length.
namespace KeyMaterial {

bool foundIn(QStringView text);

// An armoured key block or its header line ("-----BEGIN OPENSSH PRIVATE KEY-----").
bool holdsKeyBlock(QStringView text);
// A token (white space apart, quotes and brackets stripped, also the value after "=") that the
// single-token rules would refuse on its own: a known key prefix or random data.
bool holdsSecretToken(QStringView text);
// A value given to a key that names a secret: `DB_PASSWORD=…`, `export API_KEY=…`,
// `password: …`, `"token": "…"`, `Authorization: Bearer …`, and "my password is Qw3!mark".
bool holdsSecretAssignment(QStringView text);
// An address carrying a password: scheme://user:password@host.
bool holdsAddressWithPassword(QStringView text);
// A payment card number: 13–19 digits, blanks or dashes between groups, a card issuer's first
// digit and a valid check digit.
bool holdsCardNumber(QStringView text);

} // namespace KeyMaterial
