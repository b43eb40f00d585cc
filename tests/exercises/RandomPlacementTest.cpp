// The classes that place their items at random, when the data leave no room: a vehicle too
// large for a second item to keep its distance from the first. The set-up runs again a bounded
// number of times and the constructor then gives up with code 3, for the factory to report.
#include "CBlad.h"
#include "CSchemat1.h"
#include "CSchemat10.h"
#include "CSchemat12.h"
#include "CSchemat15.h"
#include "CSchemat17.h"
#include "CSchemat2.h"
#include "CSchemat3_11.h"
#include "CSchemat3_4a.h"
#include "ExerciseScreen.h"
#include "Random.h"

#include <functional>

namespace {

class RandomPlacementTest : public ExerciseScreenTest {};

TEST_P(RandomPlacementTest, NoRoomForTheItemsEndsInCodeThree) {
    using Make = std::function<void(TCanvas*, TCanvas*, TCanvas*, CLudek*, CWybor, TfmGry*)>;
    auto plain = []<typename Exercise>() -> Make {
        return [](TCanvas* s, TCanvas* b, TCanvas* c, CLudek* v, CWybor w, TfmGry* f) {
            delete new Exercise(s, b, c, v, w, f);
        };
    };
    auto ordering = []<typename Exercise>() -> Make {
        return [](TCanvas* s, TCanvas* b, TCanvas* c, CLudek* v, CWybor w, TfmGry* f) {
            delete new Exercise(s, b, c, v, true, true, w, f);
        };
    };
    const struct {
        const char* name;
        std::int16_t poziom;
        Make make;
    } classes[] = {
        {"CSchemat3_4a", 1, plain.operator()<CSchemat3_4a>()},
        {"CSchemat12", 1, plain.operator()<CSchemat12>()},
        {"CSchemat15", 1, plain.operator()<CSchemat15>()},
        {"CSchemat17", 1, plain.operator()<CSchemat17>()},
        {"CSchemat3_11", 2, plain.operator()<CSchemat3_11>()},
        {"CSchemat10", 8, plain.operator()<CSchemat10>()},
        {"CSchemat1", 8, ordering.operator()<CSchemat1>()},
        {"CSchemat2", 8, ordering.operator()<CSchemat2>()},
    };
    game->FillCourseTables(); // the word groups
    vehicle->width = vehicle->height = 5000;
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        GameSrand(7);
        CWybor settings;
        settings.poziom = c.poziom;
        settings.gloski = 7;
        try {
            c.make(screen.Canvas(), background.Canvas(), scene.Canvas(), vehicle.get(), settings, game);
            ADD_FAILURE() << "made without room for its items";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 3);
            EXPECT_EQ(error.text, AnsiString(kPowtorzoneLosowanie));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, RandomPlacementTest, BothDesigns(), DesignName);

} // namespace
