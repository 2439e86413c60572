// Land-mass definition on drawn maps, in both its forms (from runs of land,
// and by scan and fill) and as the land masses alone without a grid; all
// against a literal implementation (ordered square sets, a FIFO of map
// locations, attaching by searching every land mass) on random small maps,
// and with each other on random maps where the numbers run out.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "vocabulary/MapLocation.h"
#include "ownership/DefineLandMasses.h"
#include "ownership/DefineLandMassesByRuns.h"
#include "settlement_fixtures.h"
#include "literal/LiteralDefineLandMasses.h"

namespace tarnvale {
namespace {

using literal::LiteralDefine;
using literal::LiteralMass;


struct Defined {
    LandMassTable table;
    std::vector<uint16_t> grid;  // row by row
};

using DefineForm = void (*)(LandMassTable&, LandMassGrid&, const std::vector<CitySite>&, const MapView&,
                            const TerrainTable&);
struct Form {
    const char* name;
    DefineForm define;
};
// The runs form with the land bitmap for any processor, and with this
// processor's forms (the bitmap by table look-ups where it has AVX2).
void ByRunsPlain(LandMassTable& table, LandMassGrid& grid, const std::vector<CitySite>& sites, const MapView& map,
                 const TerrainTable& terrain) {
    DefineLandMassesByRuns(table, grid, sites, map, terrain, PlainForms());
}
void ByRunsChosen(LandMassTable& table, LandMassGrid& grid, const std::vector<CitySite>& sites, const MapView& map,
                  const TerrainTable& terrain) {
    DefineLandMassesByRuns(table, grid, sites, map, terrain, ChooseForms());
}
const Form kForms[] = {{"by runs", ByRunsPlain},
                       {"by scan and fill", DefineLandMassesByScanAndFill},
                       {"by runs, this processor's forms", ByRunsChosen}};
const Form kRunsForms[] = {kForms[0], kForms[2]};

// The form the operations choose, with this processor's forms.
void AsChosen(LandMassTable& table, LandMassGrid& grid, const std::vector<CitySite>& sites, const MapView& map,
              const TerrainTable& terrain) {
    DefineLandMasses(table, grid, sites, map, terrain, ChooseForms());
}

Defined Define(const Form& form, MapHolder& map, bool wrapX, bool wrapY, const std::vector<CitySite>& sites = {}) {
    Defined d;
    LandMassGrid g(map.width(), map.height());
    form.define(d.table, g, sites, map.View(wrapX, wrapY), fixture::Terrain());
    d.grid.assign(g.data(), g.data() + g.size());
    return d;
}

CitySite Site(int32_t x, int32_t y, int32_t index, int32_t size = 10) { return CitySite{x, y, size, index}; }

// The land masses alone, by the form the owner engine takes and by the
// runs form on any width.
using TableForm = void (*)(LandMassTable&, const std::vector<CitySite>&, const MapView&, const TerrainTable&);
void TableAsChosen(LandMassTable& table, const std::vector<CitySite>& sites, const MapView& map,
                   const TerrainTable& terrain) {
    DefineLandMassTable(table, sites, map, terrain, ChooseForms());
}
void TableByRuns(LandMassTable& table, const std::vector<CitySite>& sites, const MapView& map,
                 const TerrainTable& terrain) {
    NumberLandMassTableByRuns(table, sites, map, terrain, false);
}
void TableByRunsLookingUp(LandMassTable& table, const std::vector<CitySite>& sites, const MapView& map,
                          const TerrainTable& terrain) {
    NumberLandMassTableByRuns(table, sites, map, terrain, ChooseForms().landBitsByLookUp);
}
const TableForm kTableForms[] = {TableAsChosen, TableByRuns, TableByRunsLookingUp};

// Same numbers, square counts and cities (by index, in order).
void ExpectSameTable(const LandMassTable& got, const LandMassTable& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].number, want[i].number) << what;
        ASSERT_EQ(got[i].squareCount, want[i].squareCount) << what << ", land mass " << got[i].number;
        ASSERT_EQ(got[i].cities.size(), want[i].cities.size()) << what << ", land mass " << got[i].number;
        for (size_t c = 0; c < got[i].cities.size(); ++c) {
            EXPECT_EQ(got[i].cities[c].cityIndex, want[i].cities[c].cityIndex) << what;
        }
    }
}

// The grid as text: '-' not land, '!' out of numbers, 'a' for land mass 2,
// 'b' for 3, and so on.
std::vector<std::string> Picture(const Defined& d, int32_t width) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < d.grid.size(); ++i) {
        if (i % static_cast<size_t>(width) == 0) rows.emplace_back();
        const uint16_t v = d.grid[i];
        rows.back().push_back(v == landmass::kNotLand ? '-' : v == landmass::kOutOfNumbers ? '!'
                                                                                            : static_cast<char>('a' + v - 2));
    }
    return rows;
}

TEST(DefineLandMasses, ConnectionNumberingAndWrapJoins) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        bool wrapX, wrapY;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"corner contact joins; numbers in scan order",
         {"..#..#", "...#..", "#.....", ".....#"}, false, false,
         {"--a--b", "---a--", "c-----", "-----d"}},
        {"without wrapping the edge columns stay apart",
         {"#...#", ".....", "#...."}, false, false,
         {"a---b", "-----", "c----"}},
        {"wrapping in x joins column 0 and the last column, also at a corner",
         {"#...#", ".....", "#...."}, true, false,
         {"a---a", "-----", "b----"}},
        {"wrapping in y joins the first and last rows; wrapping both joins all",
         {"#...#", ".....", "#...."}, true, true,
         {"a---a", "-----", "a----"}},
        {"category 1 and 5 are not land; 'h' is",
         {"#,h", "x.h", "##x"}, false, false,
         {"a-b", "--b", "bb-"}},
        {"no land: every entry is not land",
         {"...", ".,x"}, true, true,
         {"---", "---"}},
    };
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            MapHolder map(c.map);
            const Defined d = Define(form, map, c.wrapX, c.wrapY);
            EXPECT_EQ(Picture(d, map.width()), c.expected) << c.what << ", " << form.name;
            for (size_t i = 0; i < d.table.size(); ++i) EXPECT_EQ(d.table[i].number, i + 2) << c.what;
        }
    }
}

TEST(DefineLandMasses, CitySquaresAndAttachment) {
    // Cities: 1 on category 1 and 0 on category 0 next to it, leading to
    // land (the fill runs on through both), 2 on category 5, 3 on land alone,
    // 4 alone on the unknown border code, 5 on the land that 0 leads to.
    MapHolder map({"#.,..", ".....", "E.x.#", "....#"});
    const std::vector<CitySite> sites = {Site(3, 1, 0), Site(2, 0, 1), Site(2, 2, 2), Site(0, 0, 3),
                                         Site(0, 2, 4), Site(4, 2, 5)};
    auto indices = [](const LandMass& m) {
        std::vector<int32_t> v;
        for (const CitySite& s : m.cities) v.push_back(s.cityIndex);
        return v;
    };
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const Defined d = Define(form, map, false, false, sites);
        // Scan order: (0,0) -> a; (2,0) city on ',' -> b, through (3,1) city
        // on '.' to (4,2) land; (0,2) city on 'E' -> c.
        EXPECT_EQ(Picture(d, 5), (std::vector<std::string>{"a-b--", "---b-", "c---b", "----b"}));
        ASSERT_EQ(d.table.size(), 3u);
        EXPECT_EQ(indices(d.table[0]), std::vector<int32_t>({3}));
        EXPECT_EQ(indices(d.table[1]), std::vector<int32_t>({0, 1, 5}));  // in site order
        EXPECT_EQ(indices(d.table[2]), std::vector<int32_t>({4}));
        EXPECT_EQ(d.table[1].squareCount, 4);
        EXPECT_EQ(d.table[1].cities[0].size, 10);
    }
}

TEST(DefineLandMasses, NumbersRunOutAt0xFFFD) {
    // 257 x 257 isolated land squares: 66049 land masses would be needed.
    const int32_t side = 2 * 257 - 1;
    MapHolder map(side, side, '.');
    for (int32_t y = 0; y < side; y += 2) {
        for (int32_t x = 0; x < side; x += 2) map.Set(x, y, '#');
    }
    map.Set(1, side - 1, ',');  // a category-1 city square after the run-out
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const Defined d = Define(form, map, false, false, {Site(1, side - 1, 0), Site(side - 1, side - 1, 1)});
        ASSERT_EQ(d.table.size(), 65532u);
        EXPECT_EQ(d.table[65531].number, 0xFFFD);
        // The 65532nd land square is the 254th of row 2 * 254 (254 full rows
        // of 257 come first); every square the scan reaches unvisited after
        // it is out of numbers, sea included; the sea squares the fills met
        // are not land.
        const size_t lastIndex = static_cast<size_t>(2 * 254) * side + 2 * 253;
        EXPECT_EQ(d.grid[lastIndex], 0xFFFD);
        EXPECT_EQ(d.grid[lastIndex + 1], landmass::kNotLand);
        EXPECT_EQ(d.grid[lastIndex + 2], landmass::kOutOfNumbers);
        EXPECT_EQ(d.grid[lastIndex + 3], landmass::kOutOfNumbers);
        EXPECT_EQ(d.grid[d.grid.size() - 1], landmass::kOutOfNumbers);
        EXPECT_EQ(d.grid[static_cast<size_t>(side - 1) * side + 1], landmass::kOutOfNumbers);
        for (const LandMass& m : d.table) EXPECT_TRUE(m.cities.empty());
    }
}

TEST(DefineLandMasses, SameAsTheLiteralRulesOnRandomMaps) {
    std::mt19937 gen(20240611);
    const char codes[] = {'.', '.', '.', ',', 'x', '#', '#', 'h', 'E'};
    for (int round = 0; round < 400; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(gen() % 14), h = 1 + static_cast<int32_t>(gen() % 14);
        MapHolder map(w, h, '.');
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) map.Set(x, y, codes[gen() % sizeof codes]);
        }
        std::vector<CitySite> sites;
        for (int32_t i = 0, n = static_cast<int32_t>(gen() % 8); i < n; ++i) {
            sites.push_back(Site(static_cast<int32_t>(gen() % w), static_cast<int32_t>(gen() % h), i,
                                 static_cast<int32_t>(gen() % 50)));
        }
        const bool wrapX = gen() & 1, wrapY = gen() & 1;
        std::map<int32_t, LiteralMass> literal;
        const std::vector<uint16_t> want = LiteralDefine(map.View(wrapX, wrapY), fixture::Terrain(), sites, literal);
        const Defined byScan = Define(kForms[1], map, wrapX, wrapY, sites);
        for (const TableForm tableForm : kTableForms) {
            LandMassTable table;
            tableForm(table, sites, map.View(wrapX, wrapY), fixture::Terrain());
            ExpectSameTable(table, byScan.table, "land masses alone, round " + std::to_string(round));
        }
        for (const Form& form : kForms) {
            const Defined got = Define(form, map, wrapX, wrapY, sites);
            ASSERT_EQ(got.grid, want) << "round " << round << ", " << form.name;
            ASSERT_EQ(got.table.size(), literal.size()) << "round " << round << ", " << form.name;
            for (const LandMass& m : got.table) {
                const LiteralMass& l = literal.at(m.number);
                EXPECT_EQ(static_cast<size_t>(m.squareCount), l.squares.size());
                ASSERT_EQ(m.cities.size(), l.cities.size());
                for (size_t i = 0; i < m.cities.size(); ++i) EXPECT_EQ(m.cities[i].cityIndex, l.cities[i].cityIndex);
            }
        }
    }
}

// The operations' choice of form on maps narrower than four squares, as wide
// as a row's words of bits on either target (a run reaching the last column
// ends past the last word), as wide as the runs form takes (columns and a
// row's turns counted in 16 bits) and one wider; random squares, and rows of
// land and sea in turn, the most runs a row holds.
TEST(DefineLandMasses, NarrowAndWideMapsSameAsTheLiteralRules) {
    std::mt19937 gen(20261220);
    const char codes[] = {'.', '.', ',', 'x', '#', '#', 'h'};
    const int32_t sizes[][3] = {{1, 9, 0},  {3, 7, 0},  {32, 9, 0}, {64, 7, 0},
                                {128, 5, 0}, {64, 4, 1}, {kWidestForRuns, 3, 0}, {kWidestForRuns + 1, 3, 0},
                                {kWidestForRuns - 1, 3, 1}, {kWidestForRuns, 3, 1}, {kWidestForRuns + 1, 3, 1}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        const bool striped = size[2] != 0;
        MapHolder map(w, h, '.');
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) map.Set(x, y, striped ? (x % 2 == 0 ? '#' : '.') : codes[gen() % sizeof codes]);
        }
        const std::vector<CitySite> sites = {Site(0, 0, 0), Site(w - 1, h - 1, 1)};
        for (const bool wrap : {false, true}) {
            std::map<int32_t, LiteralMass> literal;
            const std::vector<uint16_t> want = LiteralDefine(map.View(wrap, wrap), fixture::Terrain(), sites, literal);
            const Defined got = Define(Form{"as the operations choose", AsChosen}, map, wrap, wrap, sites);
            ASSERT_EQ(got.grid, want) << w << " x " << h << (wrap ? ", wrapping" : "");
            ASSERT_EQ(got.table.size(), literal.size()) << w << " x " << h;
            LandMassTable alone;
            DefineLandMassTable(alone, sites, map.View(wrap, wrap), fixture::Terrain());
            ExpectSameTable(alone, got.table, "land masses alone, " + std::to_string(w) + " wide");
        }
    }
}

// Land codes of every width: codes that share a land code's low byte (or
// its low or high four bits), or lie beyond the byte range, are not land
// unless the table says so; tables with land codes from 128 on, above 254,
// and more of them than the comparisons take, are read as well. Maps tall
// and wide enough for the land bitmap's blocks of sixteen and 32 rows.
TEST(DefineLandMasses, WideCodesSameAsTheLiteralRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, int32_t>> extraTerrain;  // code, category
        std::vector<uint16_t> codes;                           // drawn for the squares
    };
    const Case cases[] = {
        {"byte-wide land codes", {}, {'.', '#', 'h', 0x100 + '#', 0x8000 + '#', 0xFF, 0, 0xFFFF}},
        {"land codes above a byte", {{300, 2}, {0x8123, 3}, {0xFF, 4}}, {'.', '#', 300, 0x8123, 0x123, 0xFF, 0x100 + '#'}},
        {"a land code from 128 on", {{0xC8, 2}}, {'.', '#', 0xC8, 0x48, 0xC3, 0x100 + 0xC8, 0x8000 + 0xC8}},
        {"many land codes",
         {{'A', 2}, {'B', 3}, {'D', 4}, {'F', 6}, {'G', 7}, {'J', 2}, {'K', 3}, {'L', 4}, {'N', 6}, {'Q', 7},
          {'a', 2}, {'b', 3}, {'q', 4}, {'z', 6}, {'{', 2}},
         {'.', ',', 'x', 'A', 'B', 'E', 'K', 'M', 'a', 'c', 'q', 'z', 'Z', 0x100 + 'A', 0x141, 'y', 0xC1}},
    };
    std::mt19937 gen(20261219);
    for (const Case& c : cases) {
        TerrainTable terrain = fixture::Terrain();
        for (const auto& [code, category] : c.extraTerrain) terrain.Add(code, category);
        for (int round = 0; round < 6; ++round) {
            const int32_t w = 8 + static_cast<int32_t>(gen() % 140), h = 16 + static_cast<int32_t>(gen() % 64);
            MapHolder map(w, h, '.');
            for (int32_t x = 0; x < w; ++x) {
                for (int32_t y = 0; y < h; ++y) map.Set(x, y, c.codes[gen() % c.codes.size()]);
            }
            const bool wrap = round % 2 == 1;
            std::map<int32_t, LiteralMass> literal;
            const std::vector<uint16_t> want = LiteralDefine(map.View(wrap, wrap), terrain, {}, literal);
            for (const Form& form : kRunsForms) {
                LandMassTable table;
                LandMassGrid grid(w, h);
                form.define(table, grid, {}, map.View(wrap, wrap), terrain);
                ASSERT_EQ(std::vector<uint16_t>(grid.data(), grid.data() + grid.size()), want)
                    << c.name << ", " << form.name << ", round " << round;
                ASSERT_EQ(table.size(), literal.size()) << c.name << ", " << form.name << ", round " << round;
            }
        }
    }
}

// Rows dense in runs below open sea: the runs' table lies among the grid's
// own entries only while the rows written before a run is read stay clear
// of it, so near that limit it lies there on some maps and not on others.
TEST(DefineLandMasses, DenseRowsBelowSeaSameAsTheLiteralRules) {
    for (int32_t period = 2; period <= 5; ++period) {
        for (int32_t w = 9; w <= 12; ++w) {
            for (int32_t denseRows = 1; denseRows <= 6; ++denseRows) {
                const int32_t h = 8;
                MapHolder map(w, h, '.');
                for (int32_t y = h - denseRows; y < h; ++y) {
                    for (int32_t x = (y % 2) * (period / 2); x < w; x += period) map.Set(x, y, '#');
                }
                for (const bool wrap : {false, true}) {
                    std::map<int32_t, LiteralMass> literal;
                    const std::vector<uint16_t> want = LiteralDefine(map.View(wrap, wrap), fixture::Terrain(), {}, literal);
                    const Defined got = Define(kForms[0], map, wrap, wrap);
                    ASSERT_EQ(got.grid, want) << "period " << period << ", " << w << " wide, " << denseRows << " rows";
                }
            }
        }
    }
}

// Maps whose numbers run out (or just do not) inside random land: a top of
// isolated land squares, `isolated` of them, then random rows of any
// category with cities on every code, on every wrap (or sea alone, so that
// the last number is just taken or just not). The fill's marks after the
// run-out depend on which sea squares the last groups' fills reached.
TEST(DefineLandMasses, FormsAgreeWhereTheNumbersRunOut) {
    std::mt19937 gen(20261219);
    const char codes[] = {'.', '.', '.', '.', ',', 'x', '#', '#', 'h', 'E'};
    const int32_t isolatedCounts[] = {65531, 65532, 65533, 65500, 65000};
    for (int round = 0; round < 20; ++round) {
        const int32_t isolated = isolatedCounts[round % 5];
        const int32_t w = 3 + static_cast<int32_t>(gen() % 700);
        const int32_t perRow = (w - 1) / 2;  // even columns short of the last: apart across a wrapping edge
        const int32_t topRows = 2 * ((isolated + perRow - 1) / perRow);
        const int32_t h = topRows + 1 + static_cast<int32_t>(gen() % 40);
        MapHolder map(w, h, '.');
        for (int32_t n = 0; n < isolated; ++n) map.Set(2 * (n % perRow), 2 * (n / perRow), '#');
        const int32_t landShare = round % 4;  // tens of percent of the random rows' squares that draw any code
        std::vector<CitySite> sites;
        for (int32_t y = topRows; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (static_cast<int32_t>(gen() % 10) < landShare) map.Set(x, y, codes[gen() % sizeof codes]);
                if (landShare > 0 && gen() % 50 == 0) {
                    sites.push_back(Site(x, y, static_cast<int32_t>(sites.size())));
                    map.Set(x, y, codes[gen() % sizeof codes]);
                }
            }
        }
        const bool wrapX = gen() & 1, wrapY = gen() & 1;
        const Defined want = Define(kForms[1], map, wrapX, wrapY, sites);
        const Defined got = Define(kForms[0], map, wrapX, wrapY, sites);
        ASSERT_EQ(got.grid, want.grid) << "round " << round;
        ASSERT_EQ(Define(kForms[2], map, wrapX, wrapY, sites).grid, want.grid) << "round " << round << ", " << kForms[2].name;
        for (const TableForm tableForm : kTableForms) {
            LandMassTable table;
            tableForm(table, sites, map.View(wrapX, wrapY), fixture::Terrain());
            ExpectSameTable(table, want.table, "land masses alone, round " + std::to_string(round));
        }
        ASSERT_EQ(got.table.size(), want.table.size()) << "round " << round;
        for (size_t i = 0; i < got.table.size(); ++i) {
            ASSERT_EQ(got.table[i].squareCount, want.table[i].squareCount) << "round " << round;
            ASSERT_EQ(got.table[i].cities.size(), want.table[i].cities.size()) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tarnvale
