// A map held the way a host holds it, for native hosts (tests, benchmarks,
// fuzz targets, the world tool): `width` column pointers, column x pointing
// to its `height` codes, so square (x, y) is grid()[x][y]. The codes lie in
// one block, column after column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

class MapHolder {
public:
    // No squares: grid() is null.
    MapHolder() = default;
    // width x height squares, every one `fill`; none when either side is below 1.
    MapHolder(int32_t width, int32_t height, TerrainCode fill = 0) {
        if (width < 1 || height < 1) return;
        width_ = width;
        height_ = height;
        cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
        PointColumns();
    }
    // A map drawn as text: rows[y][x] is the code of square (x, y).
    explicit MapHolder(const std::vector<std::string>& rows)
        : MapHolder(rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())) {
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) At(x, y) = static_cast<unsigned char>(rows[y].at(x));
        }
    }

    // A copy holds codes of its own; a move keeps the block, so the columns
    // stay valid.
    MapHolder(const MapHolder& other) : width_(other.width_), height_(other.height_), cells_(other.cells_) {
        PointColumns();
    }
    MapHolder& operator=(const MapHolder& other) {
        if (this != &other) {
            width_ = other.width_;
            height_ = other.height_;
            cells_ = other.cells_;
            PointColumns();
        }
        return *this;
    }
    MapHolder(MapHolder&&) noexcept = default;
    MapHolder& operator=(MapHolder&&) noexcept = default;

    TerrainGrid grid() { return columns_.empty() ? nullptr : columns_.data(); }
    bool empty() const { return columns_.empty(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int64_t squares() const { return static_cast<int64_t>(width_) * height_; }
    MapView View(bool wrapX = false, bool wrapY = false) { return MapView{grid(), width_, height_, wrapX, wrapY}; }

    TerrainCode At(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }
    TerrainCode& At(int32_t x, int32_t y) { return cells_[Index(x, y)]; }
    void Set(int32_t x, int32_t y, TerrainCode c) { cells_[Index(x, y)] = c; }
    // Squares holding `c`.
    int64_t Count(TerrainCode c) const {
        int64_t n = 0;
        for (const TerrainCode code : cells_) n += code == c;
        return n;
    }
    // Every code, column by column.
    const std::vector<TerrainCode>& cells() const { return cells_; }

    // Rows y = 0 .. height - 1 as text, character x of row y the code of
    // square (x, y); a code that is not ASCII shows as '?'.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows(static_cast<size_t>(height_), std::string(static_cast<size_t>(width_), '?'));
        for (int32_t x = 0; x < width_; ++x) {
            for (int32_t y = 0; y < height_; ++y) {
                const TerrainCode c = At(x, y);
                if (c < 0x80) rows[y][x] = static_cast<char>(c);
            }
        }
        return rows;
    }
    // Every code row by row (entry y * width + x), and back.
    std::vector<TerrainCode> RowMajor() const {
        std::vector<TerrainCode> rows(cells_.size());
        for (int32_t x = 0; x < width_; ++x) {
            for (int32_t y = 0; y < height_; ++y) rows[static_cast<size_t>(y) * width_ + x] = At(x, y);
        }
        return rows;
    }
    void SetRowMajor(const std::vector<TerrainCode>& rows) {
        for (int32_t x = 0; x < width_; ++x) {
            for (int32_t y = 0; y < height_; ++y) At(x, y) = rows[static_cast<size_t>(y) * width_ + x];
        }
    }

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x) * static_cast<size_t>(height_) + static_cast<size_t>(y);
    }
    void PointColumns() {
        columns_.assign(static_cast<size_t>(width_), nullptr);
        for (int32_t x = 0; x < width_; ++x) columns_[x] = cells_.data() + Index(x, 0);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<TerrainCode> cells_;     // column by column
    std::vector<TerrainCode*> columns_;  // column x at cells_ + x * height
};

}  // namespace tarnvale
