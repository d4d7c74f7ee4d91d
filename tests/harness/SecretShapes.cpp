#include "harness/SecretShapes.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString SecretShapes::from(QStringView alphabet, int count) {
    QString text;
    text.reserve(count);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    for (int i = 0; i < count; ++i)
        text += alphabet[pick(m_random)];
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

SecretShapes::Shape SecretShapes::camelCaseShapedToken() {
    QString token;
    do {
        token = from(kAlphanumeric, 24);
    } while (
        !QRegularExpression(u"^[A-Za-z]([a-zA-Z]|[0-9]+(?=[A-Z]|$))*$"_s).match(token).hasMatch() ||
        !token.contains(QRegularExpression(u"[0-9]"_s)) ||
        !token.contains(QRegularExpression(u"[a-z]"_s)));
    return {token, {token}};
}

SecretShapes::Shape SecretShapes::cForLoop() {
    const QString count = word();
    const QString values = word();
    return {u"for (int i = 0; i < %1; ++i) {\n    total += %2[i];\n}"_s.arg(count, values),
            {count, values}};
}

SecretShapes::Shape SecretShapes::cppDeclaration() {
    const QString name = word();
    return {u"std::vector<int> %1;"_s.arg(name), {name}};
}

SecretShapes::Shape SecretShapes::pythonFunction() {
    const QString name = word();
    return {u"def %1(items):\n    return [item.strip() for item in items if item]\n"_s.arg(name),
            {name}};
}

SecretShapes::Shape SecretShapes::sqlQuery() {
    const QString table = word();
    return {u"SELECT id, name FROM %1 WHERE created_at > '2024-01-01' ORDER BY id;"_s.arg(table),
            {table}};
}

SecretShapes::Shape SecretShapes::gitCommit() {
    const QString topic = word();
    return {u"git commit -m \"Fix the %1 cache when the list is empty\""_s.arg(topic), {topic}};
}
