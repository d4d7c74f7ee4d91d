#include "harness/SecretShapes.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString SecretShapes::from(QStringView alphabet, int count) {
    QString text;
    text.reserve(count);
    std::uniform_int_distribution<qsizetype> index(0, alphabet.size() - 1);
    for (int i = 0; i < count; ++i)
        text += alphabet[index(m_random)];
    return text;
}

QString SecretShapes::base64Lines(int lines, int width, QStringList& bodies) {
    QString text;
    for (int i = 0; i < lines; ++i) {
        const QString line = from(kBase64, width);
        bodies << line;
        text += line + u'\n';
    }
    return text;
}

namespace {

const QStringList kAdjectives = {
    u"copper"_s, u"quiet"_s,   u"golden"_s,  u"narrow"_s,  u"frozen"_s, u"distant"_s, u"gentle"_s,
    u"hollow"_s, u"silver"_s,  u"crooked"_s, u"ancient"_s, u"bitter"_s, u"bright"_s,  u"dusty"_s,
    u"empty"_s,  u"fragile"_s, u"green"_s,   u"heavy"_s,   u"little"_s, u"muddy"_s,   u"patient"_s,
    u"purple"_s, u"rusty"_s,   u"sandy"_s,   u"shallow"_s, u"simple"_s, u"sleepy"_s,  u"stone"_s,
    u"sunny"_s,  u"tender"_s,  u"wooden"_s,  u"yellow"_s};
const QStringList kNouns = {
    u"lantern"_s, u"meadow"_s, u"harbour"_s, u"kettle"_s,  u"orchard"_s, u"bridge"_s, u"candle"_s,
    u"garden"_s,  u"island"_s, u"ladder"_s,  u"mirror"_s,  u"needle"_s,  u"pillow"_s, u"basket"_s,
    u"blanket"_s, u"castle"_s, u"cottage"_s, u"feather"_s, u"forest"_s,  u"hammer"_s, u"window"_s,
    u"violin"_s,  u"saddle"_s, u"river"_s,   u"pebble"_s,  u"pocket"_s,  u"rabbit"_s, u"shovel"_s,
    u"teapot"_s,  u"tunnel"_s, u"valley"_s,  u"wagon"_s};

QString capitalized(const QString& word) {
    return word.left(1).toUpper() + word.mid(1);
}

} // namespace

QString SecretShapes::pick(const QStringList& words) {
    return words[std::uniform_int_distribution<qsizetype>(0, words.size() - 1)(m_random)];
}

QString SecretShapes::name(QChar separator) {
    const QStringList words = {pick(kAdjectives), pick(kNouns), pick(kNouns)};
    if (separator.isNull())
        return words[0] + capitalized(words[1]) + capitalized(words[2]);
    return words.join(separator);
}

SecretShapes::Shape SecretShapes::plainSentence() {
    const QString phrase = u"%1 %2 by the %3 %4"_s.arg(pick(kAdjectives), pick(kNouns),
                                                       pick(kAdjectives), pick(kNouns));
    return {u"Please remember the %1 when you write to me tomorrow."_s.arg(phrase), {phrase}};
}

SecretShapes::Shape SecretShapes::openSshPrivateKey() {
    // An ed25519 key: the format's fixed opening, then its random rest.
    Shape shape;
    shape.text = u"-----BEGIN OPENSSH PRIVATE KEY-----\n"
                 u"b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"_s +
                 base64Lines(4, 70, shape.bodies);
    const QString last = from(kBase64, 16);
    shape.bodies << last;
    shape.text += last + u"\n-----END OPENSSH PRIVATE KEY-----\n"_s;
    return shape;
}

SecretShapes::Shape SecretShapes::longRsaPrivateKey() {
    // RSA 4096 in PEM: some 3,200 characters.
    Shape shape;
    shape.text = u"-----BEGIN RSA PRIVATE KEY-----\nMIIJKQIBAAKCAgEA"_s;
    const QString first = from(kBase64, 48);
    shape.bodies << first;
    shape.text +=
        first + u'\n' + base64Lines(48, 64, shape.bodies) + u"-----END RSA PRIVATE KEY-----\n"_s;
    return shape;
}

SecretShapes::Shape SecretShapes::pgpPrivateKey() {
    Shape shape;
    shape.text = u"-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlFgE"_s;
    const QString first = from(kBase64, 60);
    shape.bodies << first;
    shape.text += first + u'\n' + base64Lines(9, 64, shape.bodies);
    const QString checksum = from(kBase64, 4);
    shape.text += u'=' + checksum + u"\n-----END PGP PRIVATE KEY BLOCK-----\n"_s;
    return shape;
}

SecretShapes::Shape SecretShapes::awsKeyPairEnvFile() {
    const QString keyId = from(kUpperAndDigits, 16);
    const QString secret = from(kBase64, 40);
    return {
        u"AWS_ACCESS_KEY_ID=AKIA%1\nAWS_SECRET_ACCESS_KEY=%2\nAWS_DEFAULT_REGION=eu-west-1\n"_s.arg(
            keyId, secret),
        {keyId, secret}};
}

SecretShapes::Shape SecretShapes::awsSecretExport() {
    const QString secret = from(kBase64, 40);
    return {u"export AWS_SECRET_ACCESS_KEY=%1"_s.arg(secret), {secret}};
}

SecretShapes::Shape SecretShapes::dotEnvWithKeyAndPassword() {
    const QString key = from(kAlphanumeric, 24);
    const QString password = from(kAlphanumeric, 10) + u"!#"_s + from(kAlphanumeric, 6);
    return {u"# payments\nSTRIPE_SECRET_KEY=sk_live_%1\nDB_HOST=db.internal\nDB_USER=shop\n"
            u"DB_PASSWORD=%2\nDEBUG=false\n"_s.arg(key, password),
            {key, password}};
}

SecretShapes::Shape SecretShapes::bearerJwt() {
    // {"alg":"HS256","typ":"JWT"}, then a payload and a signature of our own.
    const QString payload = from(kBase64Url, 72);
    const QString signature = from(kBase64Url, 43);
    return {u"Authorization: Bearer eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ%1.%2"_s.arg(payload,
                                                                                         signature),
            {payload, signature}};
}

SecretShapes::Shape SecretShapes::passwordLine() {
    const QString password =
        from(kAlphanumeric, 6) + u'&' + from(kDigits, 2) + from(kAlphanumeric, 8);
    return {u"password: "_s + password, {password}};
}

SecretShapes::Shape SecretShapes::tokenInASentence() {
    const QString token = from(kAlphanumeric, 36);
    return {u"Here is the deploy token ghp_%1 so you can push tonight."_s.arg(token), {token}};
}

SecretShapes::Shape SecretShapes::urlWithPassword() {
    const QString password = from(kAlphanumeric, 18);
    return {u"https://deploy:%1@git.example.com/team/site.git"_s.arg(password), {password}};
}

SecretShapes::Shape SecretShapes::cardNumber() {
    // A Visa number whose last digit passes the Luhn check, written in groups of four.
    QString digits = u"4"_s + from(kDigits, 14);
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int digit = digits[digits.size() - 1 - i].digitValue();
        if (i % 2 == 0) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    digits += QString::number((10 - sum % 10) % 10);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); i += 4)
        grouped += (i ? u" "_s : QString()) + digits.sliced(i, 4);
    return {grouped, {grouped, digits}};
}

SecretShapes::Shape SecretShapes::githubToken() {
    const QString token = from(kAlphanumeric, 36);
    return {u"ghp_"_s + token, {token}};
}

SecretShapes::Shape SecretShapes::awsAccessKeyId() {
    const QString id = from(kUpperAndDigits, 16);
    return {u"AKIA"_s + id, {id}};
}

SecretShapes::Shape SecretShapes::mixedCaseToken() {
    QString token;
    do {
        token = from(kAlphanumeric, 24);
    } while (!token.contains(QRegularExpression(u"[0-9][a-z]"_s)) ||
             !token.contains(QRegularExpression(u"[a-z]"_s)) ||
             !token.contains(QRegularExpression(u"[A-Z]"_s)));
    return {token, {token}};
}

SecretShapes::Shape SecretShapes::cForLoop() {
    const QString count = name();
    const QString values = name();
    return {u"for (int i = 0; i < %1; ++i) {\n    total += %2[i];\n}"_s.arg(count, values),
            {count, values}};
}

SecretShapes::Shape SecretShapes::cppDeclaration() {
    const QString variable = name();
    return {u"std::vector<int> %1;"_s.arg(variable), {variable}};
}

SecretShapes::Shape SecretShapes::pythonFunction() {
    const QString function = name(u'_');
    return {
        u"def %1(items):\n    return [item.strip() for item in items if item]\n"_s.arg(function),
        {function}};
}

SecretShapes::Shape SecretShapes::sqlQuery() {
    const QString table = name(u'_');
    return {u"SELECT id, name FROM %1 WHERE created_at > '2024-01-01' ORDER BY id;"_s.arg(table),
            {table}};
}

SecretShapes::Shape SecretShapes::gitCommit() {
    const QString branch = name(u'-');
    return {u"git commit -m \"Merge %1 into main\""_s.arg(branch), {branch}};
}
