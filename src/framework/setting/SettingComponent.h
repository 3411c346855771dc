#pragma once
// The persistent settings store: typed values under string keys, kept in
// memory and written to "settings.json" in the data folder on Save(). Saving
// writes a temporary file, flushes it and renames it over the old one, so a
// crash never leaves half a file: the file holds the last save or the one
// before. A file that cannot be read is kept aside under a new name with a
// warning, and play goes on with defaults; a save never writes over it. A save
// the disk refused is tried again at the next change.
//
// Each save costs the device two flushes, so the store writes only what
// changed: storing the value a key already holds is no change, a save with
// nothing unsaved writes nothing, and RequestSave() gathers the changes of a
// frame into one write at its end. Save() writes at once, for the saves that
// must be on the device before something else happens.
//
// The file is compact JSON of at most kMaxFileBytes. A file that is larger,
// nests deeper than the bound of outside JSON (engine/core/JsonBounds.h), or
// whose values would not fit a save again, is unreadable and kept aside as a
// broken one is. A save that would be larger is refused with a warning and the
// file keeps its last save.

#include "framework/core/FrameworkComponent.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class SettingComponent final : public FrameworkComponent {
public:
    // The largest settings file read or written. The game's own values take
    // under a kilobyte.
    static constexpr std::size_t kMaxFileBytes = 1'000'000;

    SettingComponent();
    ~SettingComponent() override;

    void OnCreate() override;
    void OnDestroy() override;

    // The file the store reads and writes; set before the first Load().
    void SetFilePath(std::string path) { filePath_ = std::move(path); }
    const std::string& FilePath() const { return filePath_; }
    // Reads the file (a missing file is an empty store). Answers false when the
    // file was unreadable and has been kept aside.
    bool Load();
    // Writes every value now, so that it is on the device when Save()
    // answers: for a save that something outside depends on (a won level
    // before its analytics report, a language before the restart that reads
    // it). False (with an error line naming the file and the reason) when the
    // write failed, in which case the old file is left as it was and the
    // values stay unsaved: the next change tries again. A store with no
    // unsaved change writes nothing and answers true.
    bool Save();
    // Asks for a save at the end of this frame: the changes of one frame (the
    // launch restoring every sound group, a switch that sets two groups) land
    // in one durable write instead of one each. Nothing is written when no
    // value changed; a store destroyed before then saves as it goes.
    void RequestSave();
    // The store's values from a settings file's text, as Load() reads a file,
    // but without one: false, with `problem` said and the store empty, when a
    // load would keep that file aside. For checks that must not touch disk.
    bool ReadText(const std::string& text, std::string* problem = nullptr);
    // The text Save() writes for the values held now.
    std::string SavedText() const;

    bool HasSetting(std::string_view key) const;
    void RemoveSetting(std::string_view key);
    void RemoveAllSettings();
    std::size_t Count() const;
    std::vector<std::string> GetAllSettingNames() const;

    bool GetBool(std::string_view key, bool defaultValue = false) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Setting the value a key already holds (of the same kind) is no change:
    // it marks nothing unsaved, so that a save after it writes nothing.
    void SetBool(std::string_view key, bool value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // The value under `key` as JSON text, whatever its kind; none when absent.
    std::optional<std::string> GetJson(std::string_view key) const;
    // Stores the JSON value `json` as it is; false with a warning (and the old
    // value kept) when the text is not JSON or nests so deep that the file
    // holding it would break the bound of outside JSON.
    bool SetJson(std::string_view key, std::string_view json);

    // The path of the copy an unreadable file was kept under by the last Load().
    const std::string& LastKeptAsidePath() const { return keptAsidePath_; }
    // Whether values changed since the last Load() or Save(); a store with
    // unsaved changes saves itself when it is destroyed.
    bool HasUnsavedChanges() const { return dirty_; }

private:
    bool KeepUnreadableFileAside(std::string problem);
    void ReportSaveFailure(std::string message);
    void ReportSaveTooLarge(std::size_t bytes);
    void ReportTemporaryNameInTheWay(const std::string& temporary);
    void MarkChanged();
    void SaveRequested();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string filePath_;
    std::string keptAsidePath_;
    bool dirty_ = false;
    // Whether a save waits for the end of the frame.
    bool saveRequested_ = false;
    // Whether the latest save failed, so that the next change saves again.
    bool retryPending_ = false;
    bool temporaryInTheWayReported_ = false;
    // Whether a save refused for its size was reported since the last save
    // that went through.
    bool tooLargeReported_ = false;
    // Why the file at FilePath() could not be read, while it could not be
    // kept aside either.
    std::optional<std::string> unreadableProblem_;
    // The error of the latest save when it failed; empty after a save that
    // went through.
    std::string lastSaveFailure_;
};

}  // namespace Framework
