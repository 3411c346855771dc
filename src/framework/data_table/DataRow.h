#pragma once
// The base of every data-table row type. A row is keyed by its Id and fills
// itself from one text line or one byte range of a table asset. Both parses
// answer false, or raise an error (DataFormatError, std::exception), when the
// row cannot be read; either fails the table's read.

#include "framework/core/UserData.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Framework {

class DataRowBase {
public:
    virtual ~DataRowBase() = default;

    virtual int Id() const = 0;
    virtual bool ParseDataRow(std::string_view dataRowString, const UserData& userData) = 0;
    virtual bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                              const UserData& userData) = 0;
};

}  // namespace Framework
