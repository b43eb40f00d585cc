// The exercise factory against its table: for every level and every sound series, each case of
// the level is made as its class with the factory's arguments exactly when the series allows
// it, and a case that is not allowed is never made.

#include "CGra.h"
#include "COrderTiles.h"
#include "CSchemat1.h"
#include "CSchemat10.h"
#include "CSchemat11.h"
#include "CSchemat12.h"
#include "CSchemat15.h"
#include "CSchemat17.h"
#include "CSchemat1_2.h"
#include "CSchemat1_6.h"
#include "CSchemat1_8.h"
#include "CSchemat2.h"
#include "CSchemat2_1.h"
#include "CSchemat3.h"
#include "CSchemat3_11.h"
#include "CSchemat3_4a.h"
#include "CSchemat4.h"
#include "CSchemat4_4.h"
#include "CSchemat5.h"
#include "CSchemat6.h"
#include "CSchemat9.h"
#include "CSuperSchemat.h"
#include "CWybor.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Which values of gloski (the whole value) a case is made for.
enum class Series { Always, SoftOrHushing, NotSoftOnly, NeitherSoftNorHushingOnly };

// Compares the whole value and does not test bits: 5 passes SoftOrHushing, but 6 does not,
// although it contains the bit of 4. For gloski 4, SoftOrHushing and NotSoftOnly say yes and
// NeitherSoftNorHushingOnly says no.
bool Allows(Series series, int gloski) {
    switch (series) {
    case Series::Always:
        return true;
    case Series::SoftOrHushing:
        return gloski == 1 || gloski == 4 || gloski == 5;
    case Series::NotSoftOnly:
        return gloski != 1;
    case Series::NeitherSoftNorHushingOnly:
        return gloski != 1 && gloski != 4;
    }
    // Reached only by a value outside the enumerators; such a series allows nothing.
    return false;
}

// The ordering classes take two flags; the others none.
enum class Flags { None, FixedAscending, RandomAnyOrder };

// Level and kind together are the key of a row. Kinds start again from 1 at each level, so kind 1
// is CSchemat12 at level 1 and CSchemat11 at level 2. The level is the value stored in poziom: 1,
// 2, 4 or 8.
struct Row {
    int level;
    int kind;
    // A type_index can be copied, compared and kept in a set, which a type_info reference cannot
    // do directly.
    std::type_index type;
    Series series;
    Flags flags;
};

// Built once on the first call and never changed, so the row pointers given out by RowOf stay
// valid. A class may stand in several rows, such as CSchemat1_6 at levels 2, 4 and 8, so a row
// cannot be found by class alone.
const std::vector<Row>& Table() {
    static const std::vector<Row> rows = {
        {1, 1, typeid(CSchemat12), Series::SoftOrHushing, Flags::None},
        {1, 2, typeid(CSchemat15), Series::Always, Flags::None},
        {1, 3, typeid(CSchemat17), Series::Always, Flags::None},
        {1, 4, typeid(CSchemat1_2), Series::Always, Flags::None},
        {1, 5, typeid(CSchemat1_8), Series::Always, Flags::None},
        {1, 6, typeid(CSchemat3_4a), Series::Always, Flags::None},
        {2, 1, typeid(CSchemat11), Series::Always, Flags::None},
        {2, 2, typeid(CSchemat17), Series::Always, Flags::None},
        {2, 3, typeid(CSchemat3_11), Series::Always, Flags::None},
        {2, 4, typeid(CSchemat6), Series::Always, Flags::None},
        {2, 5, typeid(CSchemat1_6), Series::NotSoftOnly, Flags::None},
        {2, 6, typeid(CSchemat2_1), Series::Always, Flags::None},
        {4, 1, typeid(CSchemat1), Series::Always, Flags::FixedAscending},
        {4, 2, typeid(CSchemat2), Series::Always, Flags::FixedAscending},
        {4, 3, typeid(CSchemat9), Series::Always, Flags::None},
        {4, 4, typeid(CSchemat3_11), Series::NeitherSoftNorHushingOnly, Flags::None},
        {4, 5, typeid(CSchemat1_6), Series::NotSoftOnly, Flags::None},
        {4, 6, typeid(CSchemat4_4), Series::Always, Flags::None},
        {4, 7, typeid(CSchemat2_1), Series::NeitherSoftNorHushingOnly, Flags::None},
        {8, 1, typeid(CSchemat1), Series::Always, Flags::RandomAnyOrder},
        {8, 2, typeid(CSchemat2), Series::Always, Flags::RandomAnyOrder},
        {8, 3, typeid(CSchemat3), Series::Always, Flags::None},
        {8, 4, typeid(CSchemat4), Series::Always, Flags::None},
        {8, 5, typeid(CSchemat5), Series::Always, Flags::None},
        {8, 6, typeid(CSchemat9), Series::Always, Flags::None},
        {8, 7, typeid(CSchemat10), Series::Always, Flags::None},
        {8, 8, typeid(CSchemat1_6), Series::NotSoftOnly, Flags::None},
        {8, 9, typeid(CSchemat4_4), Series::Always, Flags::None},
    };
    return rows;
}

// Gives null for a pair that is not in the table; the caller has to check before using the row.
const Row* RowOf(int level, int kind) {
    for (const Row& row : Table())
        if (row.level == level && row.kind == kind)
            return &row;
    return nullptr;
}

class ExerciseFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        // The folder changes first because "Lib" is a relative path. The backend and the layout
        // are then set to the same size before a test makes its game.
        fs::current_path(TRELVISTANO_GAME_DIR);
        SetPictureLibraryRootForTesting("Lib");
        SetBackend(std::make_unique<HeadlessBackend>(1280, 960));
        Application->ResetForTesting();
        InitLayoutFor(1280, 960);
        // A fixed seed, so that the sequence of draws, and with it a failure, can be repeated.
        GameSrand(2024);
    }
    void TearDown() override {
        // Covers a test that left early with its game still alive; after a normal end the pointer
        // is null and the delete does nothing. The game goes before the Application is reset.
        delete game;
        game = nullptr;
        Application->ResetForTesting();
        fs::current_path(previousDir);
        InitLayoutFor(0, 0);
    }

    // What one made exercise must show of the factory's arguments, for the case it was drawn as
    // at the level it was made at.
    void ExpectMadeAs(CSuperSchemat* made, int level, int gloski, std::set<bool>& ascendingSeen) {
        // The row is looked up by the level passed in, not by the game's own. For a first exercise
        // of a game at level 8 the caller passes 4, and lastKind is then a kind of level 4.
        const Row* row = RowOf(level, game->lastKind);
        ASSERT_NE(row, nullptr) << "case " << game->lastKind << " is not one of level " << level;
        EXPECT_TRUE(Allows(row->series, gloski))
            << "case " << row->kind << " made for series " << gloski;
        // typeid on the dereferenced pointer gives the class of the object itself, not
        // CSuperSchemat.
        EXPECT_EQ(std::type_index(typeid(*made)), row->type) << "case " << row->kind;
        EXPECT_EQ(made->wybor.poziom, level) << "case " << row->kind;
        EXPECT_EQ(made->wybor.gloski, gloski);
        EXPECT_EQ(made->form, game);
        EXPECT_EQ(made->vehicle, game->vehicle);
        EXPECT_EQ(made->screenCanvas, game->screenCanvas);
        EXPECT_EQ(made->backgroundCanvas, game->backgroundCanvas);
        EXPECT_EQ(made->sceneCanvas, game->sceneCanvas);
        if (auto* ordering = dynamic_cast<COrderTiles*>(made)) {
            // An ordering class drawn from a row without flags means that the table and the
            // factory disagree.
            ASSERT_NE(row->flags, Flags::None);
            EXPECT_EQ(ordering->random, row->flags == Flags::RandomAnyOrder);
            if (row->flags == Flags::FixedAscending) {
                EXPECT_TRUE(ordering->ascending);
            } else {
                // With a random direction one exercise proves nothing, so the value is collected
                // and the caller checks that both true and false turned up.
                ascendingSeen.insert(ordering->ascending);
            }
        }
        if (auto* missing = dynamic_cast<CSchemat9*>(made)) {
            EXPECT_EQ(missing->choices.size(), level == 8 ? 5u : 3u);
        }
    }

    fs::path previousDir;
    CGra* game = nullptr;
};

} // namespace

TEST_F(ExerciseFactoryTest, EveryLevelMakesEveryCaseOfItsTableForEverySeries) {
    for (std::int16_t level : {1, 2, 4, 8}) {
        // The values 1 to 7 are all the nonempty combinations of three bits, so each series rule
        // meets values it accepts and, unless it is Always, values it refuses.
        for (std::int16_t gloski = 1; gloski <= 7; ++gloski) {
            SCOPED_TRACE(testing::Message() << "level " << level << " series " << gloski);
            CWybor settings;
            settings.poziom = level;
            settings.gloski = gloski;
            game = new CGra(Application, settings);
            // The kinds this level may make for this series. For level 4 and gloski 4 they are 1,
            // 2, 3, 5 and 6, since kinds 4 and 7 are refused; for gloski 1 kind 5 drops out as
            // well.
            std::set<int> expected;
            for (const Row& row : Table())
                if (row.level == level && Allows(row.series, gloski))
                    expected.insert(row.kind);
            std::set<int> made;
            std::set<bool> ascendingSeen;
            const bool orderingWithFlags = level == 8;
            // Draws are random, so the loop ends as soon as everything expected was seen. The
            // limit of 400 stops it when a kind never comes, and the comparison after the loop
            // then reports which one is absent.
            for (int draw = 0; draw < 400; ++draw) {
                // At level 8 seeing every kind is not enough: drawing goes on until the ordering
                // exercises have also shown both directions.
                const bool done =
                    made == expected && (!orderingWithFlags || ascendingSeen.size() == 2);
                if (done)
                    break;
                // Taken before the draw, because a draw that lands on a refused case gives null
                // and must leave lastKind as it was.
                const int before = game->lastKind;
                // The exercise is destroyed at the end of each turn, so it never outlives the game
                // whose form and canvases it points to.
                std::unique_ptr<CSuperSchemat> exercise(game->MakeExercise(false));
                if (!exercise) {
                    EXPECT_EQ(game->lastKind, before)
                        << "a draw that made nothing is not remembered";
                    continue;
                }
                made.insert(game->lastKind);
                ExpectMadeAs(exercise.get(), level, gloski, ascendingSeen);
                // An ASSERT inside ExpectMadeAs ends only that method, so the test has to stop
                // itself here; TearDown then deletes the game.
                if (HasFailure())
                    return;
            }
            EXPECT_EQ(made, expected) << "a case of the table is never made";
            if (orderingWithFlags) {
                EXPECT_EQ(ascendingSeen.size(), 2u) << "level IV orders both ways";
            }
            EXPECT_EQ(game->wybor.poziom, level);
            delete game;
            // Without this, TearDown would delete the last game a second time.
            game = nullptr;
        }
    }
}

// The first exercise of a game comes from the level below, made at that level; at level IV the
// missing letter then has three choices.
TEST_F(ExerciseFactoryTest, TheFirstExerciseOfAGameIsMadeAtTheLevelBelow) {
    // Level 1 is left out, as it has no level below: 1 / 2 would be 0, which has no rows in the
    // table.
    for (std::int16_t level : {2, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        CWybor settings;
        settings.poziom = level;
        // With 7 every rule but SoftOrHushing passes, so CSchemat12 is the one case of the lower
        // levels that must not appear.
        settings.gloski = 7;
        game = new CGra(Application, settings);
        std::set<std::type_index> made;
        std::set<bool> ascendingSeen;
        for (int draw = 0; draw < 200; ++draw) {
            std::unique_ptr<CSuperSchemat> exercise(game->MakeExercise(true));
            // Checked before the null test, so the level must also come back after a draw that
            // made nothing.
            EXPECT_EQ(game->wybor.poziom, level) << "the level is restored";
            if (!exercise)
                continue;
            // Halving steps down through the level values: 8 gives 4, 4 gives 2 and 2 gives 1.
            ExpectMadeAs(exercise.get(), level / 2, 7, ascendingSeen);
            made.insert(typeid(*exercise));
            if (HasFailure())
                return;
        }
        // CSchemat9 is kind 3 of level 4, and ExpectMadeAs has already checked that each one drawn
        // here has three choices.
        if (level == 8) {
            EXPECT_EQ(made.count(typeid(CSchemat9)), 1u) << "the missing letter comes first too";
        }
        delete game;
        game = nullptr;
    }
}
