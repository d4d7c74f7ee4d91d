#include "settings/TranslationSettings.h"

#include "harness/QtPrinters.h"
#include "settings/DefaultsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TranslationSettingsTest, EndpointMustBeAnHttpAddressWithAHost) {
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"  https://models.lan:8443/  "_s, u"https://models.lan:8443"_s},
        {u"http://localhost:1234/v1/"_s, u"http://localhost:1234/v1"_s},
        {u"HTTP://[::1]:8080"_s, u"http://[::1]:8080"_s},
        {u"ftp://127.0.0.1"_s, std::nullopt},
        {u"127.0.0.1:11434"_s, std::nullopt},
        {u"http:///api"_s, std::nullopt},
        {u"http://user:secret@host"_s, std::nullopt},
        {u"http://host/?q=1"_s, std::nullopt},
        {u"http://bad host"_s, std::nullopt},
    };
    for (const auto& [text, stored] : cases) {
        const std::optional<QUrl> url = TranslationSettings::parseEndpoint(text);
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, stored)
            << text.toStdString();
    }
}

TEST(TranslationSettingsTest, DefaultsAreNotWrittenAndNonsenseOnDiskFallsBackToThem) {
    QTemporaryDir folder;
    DefaultsStore store(folder.filePath(u"defaults.json"_s));
    TranslationSettings{store};
    EXPECT_TRUE(store.storedKeys().isEmpty());

    store.setValues({{u"translation.endpoint"_s, u"file:///etc/passwd"_s},
                     {u"translation.api"_s, u"grpc"_s},
                     {u"translation.model"_s, u"two words"_s}});
    const TranslationSettings settings(store);
    EXPECT_EQ(settings.endpoint(), QUrl(TranslationSettings::defaultEndpoint));
    EXPECT_EQ(settings.api(), TranslationSettings::Api::ollama);
    EXPECT_EQ(settings.model(), TranslationSettings::defaultModel);
}
