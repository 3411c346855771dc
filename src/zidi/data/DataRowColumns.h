#pragma once
// Reads the columns of one text row of a data table in order: split at TAB,
// each column with every leading and trailing '"' trimmed (spaces stay).
// Column 0 is empty, column 1 holds the Id and column 2 a free comment; the
// values follow from column 3 on. A missing column or a value that does not
// parse raises Framework::DataFormatError.

#include <string>
#include <string_view>

namespace ZIDI {

class DataRowColumns {
public:
    explicit DataRowColumns(std::string_view dataRowString) : rest_(dataRowString) {}

    // Skips columns 0 and 2 and answers the Id of column 1.
    int ReadId();

    std::string_view Next();
    int NextInt();
    float NextFloat();
    bool NextBool();
    std::string NextString() { return std::string(Next()); }

private:
    [[noreturn]] void Fail(std::string_view kind, std::string_view text) const;

    std::string_view rest_;
    int column_ = -1;
    bool done_ = false;
};

}  // namespace ZIDI
