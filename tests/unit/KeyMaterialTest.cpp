#include "filter/KeyMaterial.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Rule {
    const char* name;
    bool (*holds)(QStringView);
    QStringList found;
    QStringList prose; // the ordinary text beside each shape, which must pass
};

const QString kOpenSshKey =
    u"-----BEGIN OPENSSH PRIVATE KEY-----\n"
    "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
    "QyNTUxOQAAACDx1pNsZ5dWnA3dlpAXz9G3hLhVKHlRJbkRMDg6hVxZWwAAAJgT9xJAE/cS\n"
    "-----END OPENSSH PRIVATE KEY-----"_s;

} // namespace

TEST(KeyMaterial, eachShapeIsFoundWhileTheProseBesideItPasses) {
    const Rule rules[] = {
        {"key block",
         KeyMaterial::holdsKeyBlock,
         {kOpenSshKey, u"Here it is:\n-----BEGIN PGP PRIVATE KEY BLOCK-----"_s,
          u"PuTTY-User-Key-File-3: ssh-ed25519"_s},
         {u"Cut along the dotted line ----- then fold it in half."_s,
          u"Let us BEGIN at the beginning."_s}},
        {"secret token",
         KeyMaterial::holdsSecretToken,
         {u"my token is ghp_Xk29aLq81mZt7PvWc0dRyBn4sTu6Ee3Kf1Hg please keep it"_s,
          u"use AKIAIOSFODNN7EXAMPLE for the bucket"_s, u"here is k3j9x8q2m4n7p1z5, thanks"_s,
          u"value=\"Zr4kW8qB1nX0tLpC5vYh/2sJ9mFgD3aQe7uRiO6cT\" in the file"_s,
          u"(sk_live_51Hx8z2eZvKYlo2C0aBcDe) was leaked"_s,
          u"the hash 9f86d081884c7d659a2feaa0c55ad015 matched"_s,
          u"login with correct#horse9 tonight"_s},
         {u"internationalization and antidisestablishmentarianism"_s,
          u"ASIAN MARKETS RALLY as sk-learn ships"_s,
          u"my mother-in-law's state-of-the-art x86_64-linux-gnu box"_s,
          u"mail reader@example.org or visit https://example.com/AbC9xYz2KqLm7Q"_s,
          u"It cost $1,000,000,000 on 2021-08-27T04:41:18+01:00 for v11.13.19-beta.9"_s,
          u"AAAARRRRGGGGHHHH!!! (**bwuck-bwuck-bwuck-bwuck**)"_s,
          u"It is so very hard to be an "
          "on-your-own-take-care-of-yourself-because-there-is-no-one-else-to-do-it-for-you "
          "grown-up."_s,
          u"Use XMLHttpRequest, getElementById and the iPhone15ProMax with sha256sum.txt"_s,
          u"-- Larry Wall in <199711081945.LAA06315@wall.org> (RWC102@PSUVM)"_s,
          u"Look out!\a\a\a\a\a\a\a\a\a\a\a\a\a\a\a\a"_s}},
        {"assignment",
         KeyMaterial::holdsSecretAssignment,
         {u"DEBUG=true\nDB_PASSWORD=hunter2"_s, u"export AWS_SECRET_ACCESS_KEY=abc123"_s,
          u"password: Tr0ub4dor&3"_s, u"{\"api_key\": \"xyz\"}"_s,
          u"Authorization: Bearer abc.def.ghi"_s,
          u"curl -H \"X-Api-Key: 1234\" https://api.example.com"_s,
          u"https://example.com/cb?access_token=abc&state=1"_s,
          u"PASSWORD=correct horse battery staple"_s, u"my wifi password is Qw3!mark"_s,
          u"passwd := 'pa55'"_s},
         {u"Author: Mark Twain"_s, u"Token: a single unit of text in a sentence."_s,
          u"The password is swordfish."_s, u"Passengers: 42"_s, u"password:\n  nested: 1"_s,
          u"if (password == input)"_s, u"keyboard=qwerty"_s,
          u"Authorization: granted by the board"_s}},
        {"address with a password",
         KeyMaterial::holdsAddressWithPassword,
         {u"postgres://app:pa55word@db.example.com:5432/prod"_s,
          u"see https://alice:s3cret@example.com/x for it"_s},
         {u"https://alice@example.com/x"_s, u"https://example.com:8443/a:b@c"_s,
          u"mailto:reader@example.org"_s}},
        {"card number",
         KeyMaterial::holdsCardNumber,
         {u"4111111111111111"_s, u"Please charge 4111 1111 1111 1111 for it."_s,
          u"card 5500-0000-0000-0004 exp 12/27"_s, u"Amex 378282246310005."_s,
          u"4111 1111 1111 1111 12/27"_s},
         {u"4111 1111 1111 1112"_s, u"ISBN 978-0-306-40615-7"_s, u"call +86 138 0013 8000 now"_s,
          u"order 12345678901234567890"_s, u"79927398713"_s, u"A4111111111111111"_s}},
    };
    for (const Rule& rule : rules) {
        for (const QString& text : rule.found) {
            EXPECT_TRUE(rule.holds(text)) << rule.name << ": " << text.toStdString();
            EXPECT_TRUE(KeyMaterial::foundIn(text)) << text.toStdString();
        }
        for (const QString& text : rule.prose)
            EXPECT_FALSE(KeyMaterial::foundIn(text)) << rule.name << ": " << text.toStdString();
    }
}
