#pragma once

#include <QString>

#include <array>

namespace vantuna {

// The genre number of an ID3v1 tag indexes this table; 255 means no genre.
inline constexpr int GenreCount = 111;
extern const std::array<QString, GenreCount> GenreNames;

} // namespace vantuna
