// The text and byte parses of the nine row types: the values in schema order,
// from column 3 on in text, after the Id in bytes.

#include "framework/data_table/BinaryReader.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRMusic.h"
#include "zidi/data/DRNpc.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/data/DRUISound.h"
#include "zidi/data/DataRowColumns.h"

#include <span>

namespace ZIDI {

// ReadId has used up columns 0 to 2, so the name is column 3. Bad input leaves by DataFormatError
// and not by a false result; fields assigned before the throw keep their new values.
template <class Tag>
bool AssetNameRow<Tag>::ParseDataRow(std::string_view dataRowString,
                                     const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_AssetName = columns.NextString();
    return true;
}

// The bytes carry no column names or markers, so the reads must mirror WriteDataRow in order and
// type. The comment column of the text form has no place here.
template <class Tag>
bool AssetNameRow<Tag>::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                                     const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    reader.ReadString(m_AssetName);
    return true;
}

// The length prefix is left to the caller, which can measure the row only after this has run.
template <class Tag>
void AssetNameRow<Tag>::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.WriteString(m_AssetName);
}

// The member bodies are visible only in this source file, so these lines create the code that the
// extern declarations in the header promise. A further tag needs a line in both places, or its
// users fail to link.
template class AssetNameRow<EntityTag>;
template class AssetNameRow<LevelTag>;
template class AssetNameRow<MusicTag>;

// Columns 3, 4 and 5 are type, money and speed. With the Id 1, the values 2, 10 and 0.5 give a
// type of 2 that adds 10 money and 0.5 speed.
bool DRNpc::ParseDataRow(std::string_view dataRowString, const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_NpcType = columns.NextInt();
    m_AddMoney = columns.NextInt();
    m_AddSpeed = columns.NextFloat();
    return true;
}

bool DRNpc::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                         const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    // The integers are variable in length, so each read finds its start only through the one
    // before it; leaving one out would shift all that follow.
    m_NpcType = reader.Read7BitEncodedInt32();
    m_AddMoney = reader.Read7BitEncodedInt32();
    m_AddSpeed = reader.ReadSingle();
    return true;
}

// Only the speed has a fixed-width form; the three integers before it take more bytes as their
// values grow.
void DRNpc::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.Write7BitEncodedInt32(m_NpcType);
    writer.Write7BitEncodedInt32(m_AddMoney);
    writer.WriteSingle(m_AddSpeed);
}

// Reads three integers from columns 3 to 5 and three floats from columns 6 to 8. Neighbours of the
// same type can be swapped without any parse error, so the order here must be checked against the
// table's columns by hand.
bool DRPlayer::ParseDataRow(std::string_view dataRowString,
                            const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_EntityId = columns.NextInt();
    m_PlayerId = columns.NextInt();
    m_CarId = columns.NextInt();
    m_MoveSpeed = columns.NextFloat();
    m_CarSpeed = columns.NextFloat();
    m_MotorSpeed = columns.NextFloat();
    return true;
}

// Here too a swap within the integers or within the floats would go unnoticed, and the car speed,
// for example, would become the motorcycle speed.
bool DRPlayer::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                            const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    m_EntityId = reader.Read7BitEncodedInt32();
    m_PlayerId = reader.Read7BitEncodedInt32();
    m_CarId = reader.Read7BitEncodedInt32();
    m_MoveSpeed = reader.ReadSingle();
    m_CarSpeed = reader.ReadSingle();
    m_MotorSpeed = reader.ReadSingle();
    return true;
}

// A new field has to be added in the same position here and in the byte parse; rows already
// converted must then be written again, as they hold no version mark.
void DRPlayer::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.Write7BitEncodedInt32(m_EntityId);
    writer.Write7BitEncodedInt32(m_PlayerId);
    writer.Write7BitEncodedInt32(m_CarId);
    writer.WriteSingle(m_MoveSpeed);
    writer.WriteSingle(m_CarSpeed);
    writer.WriteSingle(m_MotorSpeed);
}

// Both colours stay text in the row. No colour is decoded here, so a malformed one does not fail
// the parse; only the theme index and the density are converted.
bool DRSceneTheme::ParseDataRow(std::string_view dataRowString,
                                const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_ThemeIndex = columns.NextInt();
    m_CameraColor = columns.NextString();
    m_FogColor = columns.NextString();
    m_FogDensity = columns.NextFloat();
    return true;
}

bool DRSceneTheme::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                                const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    m_ThemeIndex = reader.Read7BitEncodedInt32();
    // The two strings are stored one after the other, camera before fog, and each read fills the
    // member directly.
    reader.ReadString(m_CameraColor);
    reader.ReadString(m_FogColor);
    m_FogDensity = reader.ReadSingle();
    return true;
}

// The colours are written as the same text that was parsed, so a row read back from bytes equals
// the one read from text.
void DRSceneTheme::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.Write7BitEncodedInt32(m_ThemeIndex);
    writer.WriteString(m_CameraColor);
    writer.WriteString(m_FogColor);
    writer.WriteSingle(m_FogDensity);
}

// The values take columns 3 to 8. Next trims quotes before any conversion, so a quoted number or
// bool in the table reads like a plain one.
bool DRSound::ParseDataRow(std::string_view dataRowString,
                           const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_AssetName = columns.NextString();
    m_Priority = columns.NextInt();
    m_Loop = columns.NextBool();
    m_Volume = columns.NextFloat();
    m_SpatialBlend = columns.NextFloat();
    m_MaxDistance = columns.NextFloat();
    return true;
}

bool DRSound::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                           const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    reader.ReadString(m_AssetName);
    m_Priority = reader.Read7BitEncodedInt32();
    // The loop flag sits between the priority and the three floats; reading it with another width
    // would misplace the volume and both values behind it.
    m_Loop = reader.ReadBoolean();
    m_Volume = reader.ReadSingle();
    m_SpatialBlend = reader.ReadSingle();
    m_MaxDistance = reader.ReadSingle();
    return true;
}

// The three floats are written as volume, blend and distance, the order in which both parses take
// them.
void DRSound::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.WriteString(m_AssetName);
    writer.Write7BitEncodedInt32(m_Priority);
    writer.WriteBoolean(m_Loop);
    writer.WriteSingle(m_Volume);
    writer.WriteSingle(m_SpatialBlend);
    writer.WriteSingle(m_MaxDistance);
}

// The asset name and the group name are columns 3 and 4, the two flags columns 5 and 6. A flag
// that does not parse raises an error and does not fall back to false.
bool DRUIForm::ParseDataRow(std::string_view dataRowString,
                            const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_AssetName = columns.NextString();
    m_UIGroupName = columns.NextString();
    m_AllowMultiInstance = columns.NextBool();
    m_PauseCoveredUIForm = columns.NextBool();
    return true;
}

// Both flags are single reads of the same type, so only their order tells the multi-instance flag
// from the pause flag.
bool DRUIForm::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                            const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    reader.ReadString(m_AssetName);
    reader.ReadString(m_UIGroupName);
    m_AllowMultiInstance = reader.ReadBoolean();
    m_PauseCoveredUIForm = reader.ReadBoolean();
    return true;
}

void DRUIForm::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.WriteString(m_AssetName);
    writer.WriteString(m_UIGroupName);
    writer.WriteBoolean(m_AllowMultiInstance);
    writer.WriteBoolean(m_PauseCoveredUIForm);
}

// This is a shorter layout than that of DRSound: the volume is column 5, directly after the
// priority, with no loop flag between them.
bool DRUISound::ParseDataRow(std::string_view dataRowString,
                             const Framework::UserData& /*userData*/) {
    DataRowColumns columns(dataRowString);
    m_Id = columns.ReadId();
    m_AssetName = columns.NextString();
    m_Priority = columns.NextInt();
    m_Volume = columns.NextFloat();
    return true;
}

// Bytes of a DRSound row do not fit here, because they hold the loop flag where this parse expects
// the volume. The class name chosen for a table must therefore match its data.
bool DRUISound::ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                             const Framework::UserData& /*userData*/) {
    Framework::BinaryReader reader(dataRowBytes);
    m_Id = reader.Read7BitEncodedInt32();
    reader.ReadString(m_AssetName);
    m_Priority = reader.Read7BitEncodedInt32();
    m_Volume = reader.ReadSingle();
    return true;
}

// Ends with the volume; the row has no end mark, and its extent is known only from the length that
// WriteRows puts in front.
void DRUISound::WriteDataRow(Framework::BinaryWriter& writer) const {
    writer.Write7BitEncodedInt32(m_Id);
    writer.WriteString(m_AssetName);
    writer.Write7BitEncodedInt32(m_Priority);
    writer.WriteSingle(m_Volume);
}

}  // namespace ZIDI
