#include "settings/TranslationSettings.h"

#include "harness/QtPrinters.h"
#include "settings/DefaultsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TranslationSettingsTest, EndpointMustBeAnHttpAddressWithAHost) {
    struct Case {
        QString text;
        std::optional<QString> stored;
    };
    const QList<Case> cases = {
        {u"http://127.0.0.1:11434"_s, u"http://127.0.0.1:11434"_s},
        {u"  https://models.lan:8443/  "_s, u"https://models.lan:8443"_s},
        {u"http://localhost:1234/v1/"_s, u"http://localhost:1234/v1"_s},
        {u"HTTP://[::1]:8080"_s, u"http://[::1]:8080"_s},
        {u"ftp://127.0.0.1"_s, std::nullopt},
        {u"127.0.0.1:11434"_s, std::nullopt},
        {u"http://"_s, std::nullopt},
        {u"http:///api"_s, std::nullopt},
        {u"http://user:secret@host"_s, std::nullopt},
        {u"http://host/?q=1"_s, std::nullopt},
        {u"http://bad host"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = TranslationSettings::parseEndpoint(c.text);
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, c.stored)
            << c.text.toStdString();
    }
}

TEST(TranslationSettingsTest, DefaultsChangesAndNonsenseOnDisk) {
    QTemporaryDir folder;
    const QString file = folder.filePath(u"defaults.json"_s);
    {
        DefaultsStore store(file);
        TranslationSettings settings(store);
        EXPECT_EQ(settings.endpoint(), QUrl(u"http://127.0.0.1:11434"_s));
        EXPECT_EQ(settings.api(), TranslationSettings::Api::ollama);
        EXPECT_EQ(settings.model(), u"qwen2.5:1.5b"_s);
        EXPECT_TRUE(store.storedKeys().isEmpty()) << "defaults are not written out";

        settings.setEndpoint(QUrl(u"http://10.0.0.2:8080"_s));
        settings.setApi(TranslationSettings::Api::openAi);
        settings.setModel(u"qwen2.5-1.5b-instruct"_s);
    }
    {
        DefaultsStore store(file);
        const TranslationSettings settings(store);
        EXPECT_EQ(settings.endpoint(), QUrl(u"http://10.0.0.2:8080"_s));
        EXPECT_EQ(settings.api(), TranslationSettings::Api::openAi);
        EXPECT_EQ(settings.model(), u"qwen2.5-1.5b-instruct"_s);

        // A hand-edited file with values that make no sense falls back to the defaults.
        store.setValues({{u"translation.endpoint"_s, u"file:///etc/passwd"_s},
                         {u"translation.api"_s, u"grpc"_s},
                         {u"translation.model"_s, 42}});
    }
    DefaultsStore store(file);
    const TranslationSettings settings(store);
    EXPECT_EQ(settings.endpoint(), QUrl(u"http://127.0.0.1:11434"_s));
    EXPECT_EQ(settings.api(), TranslationSettings::Api::ollama);
    EXPECT_EQ(settings.model(), u"qwen2.5:1.5b"_s);
}
