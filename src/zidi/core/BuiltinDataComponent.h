#pragma once
// The two texts built into the start-up scene, there before any resource
// loads: the build information (JSON) and the default dictionary (the XML
// dictionary format) with the few texts the splash screen needs.

#include "framework/core/FrameworkComponent.h"

#include <optional>
#include <string>

namespace ZIDI {

struct BuildInfo {
    std::string GameVersion;
    int InternalGameVersion = 0;
    std::string CheckVersionUrl;
    std::string WindowsAppUrl;
    std::string MacOSAppUrl;
    std::string IOSAppUrl;
    std::string AndroidAppUrl;

    template <class Self, class Visitor>
    static void JsonFields(Self& self, Visitor& v) {
        v("GameVersion", self.GameVersion);
        v("InternalGameVersion", self.InternalGameVersion);
        v("CheckVersionUrl", self.CheckVersionUrl);
        v("WindowsAppUrl", self.WindowsAppUrl);
        v("MacOSAppUrl", self.MacOSAppUrl);
        v("IOSAppUrl", self.IOSAppUrl);
        v("AndroidAppUrl", self.AndroidAppUrl);
    }
};

struct VersionInfo {
    bool ForceUpdateGame = false;
    std::string LatestGameVersion;
    int InternalGameVersion = 0;
    int InternalResourceVersion = 0;
    std::string UpdatePrefixUri;
    int VersionListLength = 0;
    int VersionListHashCode = 0;
    int VersionListCompressedLength = 0;
    int VersionListCompressedHashCode = 0;

    template <class Self, class Visitor>
    static void JsonFields(Self& self, Visitor& v) {
        v("ForceUpdateGame", self.ForceUpdateGame);
        v("LatestGameVersion", self.LatestGameVersion);
        v("InternalGameVersion", self.InternalGameVersion);
        v("InternalResourceVersion", self.InternalResourceVersion);
        v("UpdatePrefixUri", self.UpdatePrefixUri);
        v("VersionListLength", self.VersionListLength);
        v("VersionListHashCode", self.VersionListHashCode);
        v("VersionListCompressedLength", self.VersionListCompressedLength);
        v("VersionListCompressedHashCode", self.VersionListCompressedHashCode);
    }
};

class BuiltinDataComponent final : public Framework::FrameworkComponent {
public:
    // Fields "buildInfo" and "defaultDictionary" name built-in text assets
    // below the content root; "buildInfoText" and "defaultDictionaryText" give
    // the texts inline.
    void ReadFields(const Engine::DocumentNode& fields) override;

    void InitBuildInfo();
    void InitDefaultDictionary();
    const std::optional<ZIDI::BuildInfo>& GetBuildInfo() const { return m_BuildInfo; }

    void SetBuildInfoText(std::optional<std::string> text) {
        m_BuildInfoTextAsset = std::move(text);
    }
    void SetDefaultDictionaryText(std::optional<std::string> text) {
        m_DefaultDictionaryTextAsset = std::move(text);
    }

private:
    std::optional<std::string> m_BuildInfoTextAsset;
    std::optional<std::string> m_DefaultDictionaryTextAsset;
    std::optional<ZIDI::BuildInfo> m_BuildInfo;
};

}  // namespace ZIDI
