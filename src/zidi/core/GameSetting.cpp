/*
 * Builds the game's settings and camera views from JSON documents. Both FromDocument functions
 * start from a default object and overwrite it field by field, so a sparse document is enough. A
 * view or the whole settings object may be given inline or as the name of another asset, in which
 * case the loaders here read that asset and run the same FromDocument on its root. A failed load
 * yields null, and each caller decides what that means.
 */
#include "zidi/core/GameSetting.h"

#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "framework/core/Log.h"

namespace ZIDI {
namespace {

constexpr const char* kGameSettingAsset = "Assets/GameMain/Configs/GameSetting.asset";

// Returns null after a warning. The caller keeps the document until FromDocument has built its
// result from it.
std::unique_ptr<Engine::Document> ReadAssetDocument(const std::string& assetName) {
    const auto text = Engine::Paths::ReadBuiltinAsset(assetName);
    if (!text) {
        Framework::Log::Warning("Can not find settings asset '{0}'.", assetName);
        return nullptr;
    }
    std::string error;
    auto document = Engine::Document::Parse(*text, &error);
    // Text that parses but has, say, a list as its root is refused too, since the fields are read
    // by name.
    if (!document || !document->Root().IsObject()) {
        Framework::Log::Warning("Can not parse settings asset '{0}': {1}", assetName, error);
        return nullptr;
    }
    return document;
}

AntiAddict ParseAntiAddict(const std::string& text, AntiAddict fallback) {
    if (text == "AlwaysShow")
        return AntiAddict::AlwaysShow;
    if (text == "AlwaysHide")
        return AntiAddict::AlwaysHide;
    if (text == "OnlyCN")
        return AntiAddict::OnlyCN;
    // An empty text means the field isn't set and falls back silently; only an unknown text is
    // worth a warning. The comparison is exact, so "onlycn" is unknown.
    if (!text.empty())
        Framework::Log::Warning("Unknown AntiAddict value '{0}'.", text);
    return fallback;
}

// The view is null when the field is missing, has another kind or names an asset that can't be
// loaded, so users of a view must allow for null.
CameraView ReadView(const Engine::DocumentNode& fields, std::string_view key) {
    const Engine::DocumentNode node = fields[key];
    if (node.IsObject())
        return std::make_shared<CameraViewPortSettingSo>(
            CameraViewPortSettingSo::FromDocument(node));
    if (node.IsString())
        return GameSetting::LoadCameraViewAsset(node.AsString());
    return nullptr;
}

}  // namespace

CameraViewPortSettingSo CameraViewPortSettingSo::FromDocument(const Engine::DocumentNode& fields) {
    CameraViewPortSettingSo view;
    // Passing the member's current value as the fallback keeps the defaults in the struct alone:
    // without a "rotateT" field it stays 0.05.
    view.portName = fields.GetString("portName", view.portName);
    view.followT = fields.GetVec3("followT", view.followT);
    view.rotate = fields.GetFloat("rotate", view.rotate);
    view.rotateT = fields.GetFloat("rotateT", view.rotateT);
    view.evel = fields.GetFloat("evel", view.evel);
    view.evelT = fields.GetFloat("evelT", view.evelT);
    view.offset = fields.GetVec3("offset", view.offset);
    view.offsetT = fields.GetFloat("offsetT", view.offsetT);
    return view;
}

std::string GameSettingSo::CPIInfoBox() const {
    return cPI ? "现在的视角是CPI视角" : "现在的视角是上线版本的视角";
}

std::shared_ptr<GameSettingSo> GameSettingSo::FromDocument(const Engine::DocumentNode& fields) {
    auto s = std::make_shared<GameSettingSo>();
    s->cPI = fields.GetBool("cPI", s->cPI);
    s->Camera_Tackoff = ReadView(fields, "Camera_Tackoff");
    s->Camera_Flying = ReadView(fields, "Camera_Flying");
    s->Camera_Climb = ReadView(fields, "Camera_Climb");
    s->Camera_PlayerMove = ReadView(fields, "Camera_PlayerMove");
    s->Camera_Bank = ReadView(fields, "Camera_Bank");
    s->Camera_Tackoff_CPI = ReadView(fields, "Camera_Tackoff_CPI");
    s->Camera_Flying_CPI = ReadView(fields, "Camera_Flying_CPI");
    s->Camera_Climb_CPI = ReadView(fields, "Camera_Climb_CPI");
    s->Camera_PlayerMove_CPI = ReadView(fields, "Camera_PlayerMove_CPI");
    s->Camera_Bank_CPI = ReadView(fields, "Camera_Bank_CPI");
    s->ActiveDebuggerWindow = fields.GetBool("ActiveDebuggerWindow", s->ActiveDebuggerWindow);
    s->FixedLevelIndex = fields.GetInt("FixedLevelIndex", s->FixedLevelIndex);
    // The document's key is "AntiAddict", with a capital, unlike the member.
    s->antiAddict = ParseAntiAddict(fields.GetString("AntiAddict"), s->antiAddict);
    s->OpenBankView = fields.GetBool("OpenBankView", s->OpenBankView);
    return s;
}

GameSetting::~GameSetting() = default;

void GameSetting::ReadFields(const Engine::DocumentNode& fields) {
    const Engine::DocumentNode setting = fields["Setting"];
    if (setting.IsObject()) {
        // An inline object replaces the settings as a whole; fields it leaves out return to the
        // struct's defaults, not to earlier values.
        m_Setting = GameSettingSo::FromDocument(setting);
    } else if (setting.IsString()) {
        // If the named asset can't be loaded, the settings held so far stay, so m_Setting doesn't
        // become null here.
        if (auto loaded = LoadGameSettingAsset(setting.AsString()))
            m_Setting = std::move(loaded);
    }
}

void GameSetting::OnCreate() {
    // The latest component created becomes the one Instance() returns.
    s_Instance = this;
}

// Needs a non-null m_Setting. The result refers into that settings object, so copy the CameraView
// if it must outlive a SetSetting call.
const CameraView& GameSetting::CameraSetting(CameraPort cameraPort) const {
    switch (cameraPort) {
        case CameraPort::Takeoff:
            return m_Setting->Camera_Tackoff;
        case CameraPort::Climb:
            return m_Setting->Camera_Climb;
        case CameraPort::PlayerMove:
            return m_Setting->Camera_PlayerMove;
        case CameraPort::Bank:
            return m_Setting->Camera_Bank;
        // Flying and None both end here.
        default:
            return m_Setting->Camera_Flying;
    }
}

std::shared_ptr<GameSettingSo> GameSetting::SettingAsset() {
    return LoadGameSettingAsset(kGameSettingAsset);
}

std::shared_ptr<GameSettingSo> GameSetting::LoadGameSettingAsset(const std::string& assetName) {
    const auto document = ReadAssetDocument(assetName);
    return document ? GameSettingSo::FromDocument(document->Root()) : nullptr;
}

CameraView GameSetting::LoadCameraViewAsset(const std::string& assetName) {
    const auto document = ReadAssetDocument(assetName);
    return document ? std::make_shared<CameraViewPortSettingSo>(
                          CameraViewPortSettingSo::FromDocument(document->Root()))
                    : nullptr;
}

}  // namespace ZIDI
