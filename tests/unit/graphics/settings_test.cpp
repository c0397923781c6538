// Layout and canvas size (read back through the next graph record), the
// legend and save commands, the window commands, plotgetdefaults and the
// colour palettes.
#include "graph_capture.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "graphics/plot_common.h"
#include "graphics/plot_settings.h"

// The arrays a host hands over in a graph record are new[] arrays. To see
// that the engine frees the ones it is given, this program's new[] and
// delete[] count the release of a few watched addresses. The sanitizer
// build keeps its own operators, and its leak checker reports such a leak
// by itself.
#ifndef __SANITIZE_ADDRESS__
namespace {
// A slot is emptied when its array is released, so the limit concerns arrays watched at the same
// time. The tests below need at most three.
constexpr int kWatchSlots = 8;
// A null slot is free. The slots are atomic because any thread of the program may release an array
// and so search them.
std::atomic<void*> g_watched[kWatchSlots];
std::atomic<int> g_watched_freed{0};

void note_release(void* p) {
    // A free slot holds null, so a released null pointer would match one and count as a watched
    // array.
    if (!p) return;
    for (std::atomic<void*>& w : g_watched) {
        // Set again for each slot, because a failed exchange overwrites it with what the slot
        // held.
        void* expected = p;
        // Comparing and clearing are one step, so two threads cannot both claim the same slot.
        if (w.compare_exchange_strong(expected, nullptr)) {
            ++g_watched_freed;
            return;
        }
    }
}
} // namespace

void* operator new[](std::size_t n) {
    // A request for 0 bytes is raised to 1: malloc(0) may return null, which would be taken for
    // lack of memory.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept {
    // Noted before the memory is freed. Afterwards the same address could be handed out again and
    // watched anew, and the wrong entry would be cleared.
    note_release(p);
    std::free(p);
}
// The sized form must do the same work, as the compiler may choose it for a delete[] expression; a
// release through it would otherwise go unnoticed.
void operator delete[](void* p, std::size_t) noexcept {
    note_release(p);
    std::free(p);
}
#endif

namespace {

// Watches a new[] array handed to the engine; false when the program's
// operators cannot watch (the sanitizer build).
[[maybe_unused]] bool watch(void* p) {
#ifndef __SANITIZE_ADDRESS__
    for (std::atomic<void*>& w : g_watched) {
        void* empty = nullptr;
        // Takes the first free slot, again in one step. The array must come from new[]: memory
        // released in another way never passes note_release, and its slot would stay taken.
        if (w.compare_exchange_strong(empty, p)) return true;
    }
    ADD_FAILURE() << "no slot left to watch";
#else
    (void)p;
#endif
    return false;
}

// The number of watched arrays not freed yet (0 in the sanitizer build).
int watched_left() {
    int n = 0;
#ifndef __SANITIZE_ADDRESS__
    // Slots still in use are arrays nobody has released. The tests compare this with 0 after the
    // program has run.
    for (std::atomic<void*>& w : g_watched) n += w.load() != nullptr;
#endif
    return n;
}

using namespace capture;

class Settings : public GraphTest {
  protected:
    // The settings the next graph record carries.
    const qwtGraph& next_record() {
        // Layout and canvas settings stay in the workspace between programs, so a plain plot shows
        // what an earlier run() stored. As this is a run() of its own, it clears the messages and
        // captures of the program under test.
        EXPECT_EQ(run("__plotxy(1|2, 3|4);"), 0) << errors();
        return only_graph().g;
    }
};

// Cells are counted row by row: cell 5 of 2 rows and 3 columns is in row 2, column 2, so x is 1/3
// and y is 1/2. A fraction is cut off, 2.9 rows being 2, and a vector gives its first element. The
// index is not held inside the grid: cell 3 of a 1 by 1 layout has y = 2. The custom layout
// measures y from the other end: 1 - 0.2 - 0.3 = 0.5.
TEST_F(Settings, LayoutCells) {
    const struct {
        const char* program;
        // 1 for a grid cell, 2 for a custom rectangle. Clearing the layout goes back to mode 1
        // with one cell over the whole canvas.
        int mode;
        double x, y, width, height;
    } cases[] = {
        {"plotLayout(2, 3, 5);", 1, 1.0 / 3, 0.5, 1.0 / 3, 0.5},
        {"plotLayout(2.9, 2, 1);", 1, 0, 0, 0.5, 0.5},
        {"plotLayout(1|7, 1, 3);", 1, 0, 2, 1, 1},
        {"plotCustomLayout(0.1, 0.2, 0.5, 0.3);", 2, 0.1, 0.5, 0.5, 0.3},
        {"plotLayout(2, 2, 4); plotClearLayout();", 1, 0, 0, 1, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        ASSERT_EQ(run(k.program), 0) << errors();
        const qwtGraph& g = next_record();
        EXPECT_EQ(g.layoutMode, k.mode);
        EXPECT_DOUBLE_EQ(g.layoutX, k.x);
        EXPECT_DOUBLE_EQ(g.layoutY, k.y);
        EXPECT_DOUBLE_EQ(g.layoutWidth, k.width);
        EXPECT_DOUBLE_EQ(g.layoutHeight, k.height);
    }
}

TEST_F(Settings, LayoutRefusalsChangeNothing) {
    // The setting that has to outlast the refusals: cell 2 of 2 by 2 has x 0.5 and width 0.5,
    // which differ from the cleared layout's 0 and 1, so a reset would show as well.
    ASSERT_EQ(run("plotLayout(2, 2, 2);"), 0);
    const struct {
        const char* program;
        int error;
        const char* message;
    } cases[] = {
        {"plotLayout(2, 2, 0);", 659, nullptr},
        {"plotLayout(0, 2, 1);", 659, nullptr},
        {"plotLayout(\"a\", 2, 1);", 644, nullptr},
        {"plotLayout(2, \"a\", 1);", 640, nullptr},
        {"plotLayout(2, 2, \"a\");", 642, nullptr},
        {"plotCustomLayout(0, 0, 1.5, 1);", 660,
         "plotCustomLayout: third input, graph width, must be between 0 and 1\n"},
        {"plotCustomLayout(-0.1, 0, 1, 1);", 660,
         "plotCustomLayout: first input, x_start, must be between 0 and 1\n"},
        {"plotCustomLayout(0, 2, 1, \"h\");", 658, nullptr},
        {"plotCustomLayout(0, 2, 1, 1);", 660,
         "plotCustomLayout: second input, y_start, must be between 0 and 1\n"},
        {"plotCustomLayout(0, 0, 1, 2);", 660,
         "plotCustomLayout: fourth input, graph height, must be between 0 and 1\n"},
        {"plotCustomLayout(\"x\", 0, 1, 1);", 644, nullptr},
        // Every type is checked before any range.
        {"plotCustomLayout(\"x\", 0, 2, 1);", 644, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
        // Read in a separate program after the failed one, so the check covers what stayed in the
        // workspace, not what the failing program saw.
        const qwtGraph& g = next_record();
        EXPECT_EQ(g.layoutMode, 1);
        EXPECT_DOUBLE_EQ(g.layoutX, 0.5);
        EXPECT_DOUBLE_EQ(g.layoutWidth, 0.5);
    }
}

// The rows build on each other in one workspace. Refused rows expect units 4 with 4 by 3, left by
// the last accepted row, so a row that changes the setting must stand before them or their numbers
// have to change.
TEST_F(Settings, CanvasSize) {
    const struct {
        const char* program;
        int error;
        const char* message;
        int units;
        // A scalar size sets both width and height. The arguments a warning calls ignored are
        // still stored: "fill" with 5 gives 5 by 5, and pixels with 96 keep the 96.
        double width, height, dpi;
    } cases[] = {
        {"plotCanvasSize(\"FILL\", 5);", 0,
         "Units specified as 'fill'. Remaining arguments ignored.", 1, 5, 5, 0},
        {"plotCanvasSize(\"inherit\");", 0, nullptr, 0, 0, 0, 0},
        {"plotCanvasSize(\"Inherit\", 1, 2);", 0,
         "Units specified as 'inherit'. Remaining arguments ignored.", 0, 1, 1, 2},
        {"plotCanvasSize(\"px\", 800|600, 96);", 0, "Units specified as pixels. DPI ignored.", 2,
         800, 600, 96},
        {"plotCanvasSize(\"mm\", 10);", 0, nullptr, 3, 10, 10, 0},
        {"plotCanvasSize(\"in\" $| \"x\", 4~3);", 0, nullptr, 4, 4, 3, 0},
        {"plotCanvasSize(\"cm\", 10);", 117,
         "plotCanvasSize: unit not recognized. valid inputs are [ 'inherit' | 'fill' | 'px' | 'mm' "
         "| 'in' ]\n",
         4, 4, 3, 0},
        {"plotCanvasSize(\"mm\");", 105,
         "plotCanvasSize: first input, units, is not 'inherit' or 'fill'. 'size' input required\n",
         4, 4, 3, 0},
        {"plotCanvasSize(\"mm\", 0);", 117,
         "plotCanvasSize: second input, 'size', must be greater than 0\n", 4, 4, 3, 0},
        {"plotCanvasSize(\"mm\", 1|2|3);", 71,
         "'plotCanvasSize' : second input must be scalar or 2x1 vector\n", 4, 4, 3, 0},
        {"plotCanvasSize(\"mm\", \"a\");", 71,
         "'plotCanvasSize' : second input must be scalar or 2x1 vector\n", 4, 4, 3, 0},
        {"plotCanvasSize(\"mm\", 10, -1);", 117,
         "plotCanvasSize: third input, dpi, must be between 1 and 2147483647\n", 4, 4, 3, 0},
        {"plotCanvasSize(5, 10);", 71, nullptr, 4, 4, 3, 0},
        {"plotCanvasSize(\"\", 10);", 105, nullptr, 4, 4, 3, 0},
        {"plotCanvasSize(\"mm\", 1, 2, 3);", 105, nullptr, 4, 4, 3, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            // The texts have to be fetched before next_record(), whose run() clears them. An
            // accepted row with a message expects a warning, a refused one an error.
            const auto got = texts(k.error ? ERROR_KIND_ERROR : ERROR_KIND_WARNING);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got[0], k.message);
            if (!k.error) {
                // The warnings carry number 117 like some of the errors, yet run() returns 0,
                // because it looks at messages only after a failed program and then skips
                // warnings.
                EXPECT_EQ(t_messages.at(0).number, 117);
            }
        }
        const qwtGraph& g = next_record();
        EXPECT_EQ(g.canvasUnits, k.units);
        EXPECT_EQ(g.canvasWidth, k.width);
        EXPECT_EQ(g.canvasHeight, k.height);
        EXPECT_EQ(g.canvasDpi, k.dpi);
    }
}

TEST_F(Settings, NewResetsLayoutAndCanvas) {
    ASSERT_EQ(run("plotLayout(2, 2, 4); plotCanvasSize(\"px\", 10);"), 0) << errors();
    ASSERT_EQ(run("new;"), 0) << errors();
    // The expected values are those of a full canvas: one cell from 0 with width 1, and canvas
    // units 0 as "inherit" sets them.
    const qwtGraph& g = next_record();
    EXPECT_EQ(g.layoutMode, 1);
    EXPECT_EQ(g.layoutX, 0);
    EXPECT_EQ(g.layoutWidth, 1);
    EXPECT_EQ(g.canvasUnits, 0);
    EXPECT_EQ(g.canvasWidth, 0);
}

// A workspace's settings written on one thread while another copies them
// into records: each copy is one whole setting.
TEST(SettingsThreads, CopiesNeverMixTwoSettings) {
    auto owner = std::make_unique<WorkspaceInfo>();
    WorkspaceInfo& ws = *owner;
    // Four equal numbers have to be there before the reader starts. A layout of the whole canvas,
    // with x 0 and height 1, would be counted as torn.
    plot::store_layout(&ws, PlotLayoutSetting{1, 0.5, 0.5, 0.5, 0.5});
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            // Each setting written has four equal numbers, 0.5 with mode 1 or 0.25 with mode 2. A
            // copy whose numbers differ must therefore come from two settings.
            const double f = (i % 2) ? 0.25 : 0.5;
            plot::store_layout(&ws, PlotLayoutSetting{uint32_t(1 + i % 2), f, f, f, f});
        }
        // Ends the reader's loop, so the number of copies taken depends on how long the writer
        // needs.
        stop = true;
    });
    auto g = std::make_unique<qwtGraph>();
    int torn = 0;
    while (!stop) {
        graph_record_init(g.get(), &ws);
        // Compares x with y and with height. Height is the last of the four numbers stored, so a
        // copy interrupted part way tends to show there.
        if (g->layoutX != g->layoutY || g->layoutX != g->layoutHeight) ++torn;
    }
    // The writer uses ws, so it has to end before ws goes out of scope; destroying a thread that
    // was not joined would also end the program.
    writer.join();
    EXPECT_EQ(torn, 0);
}

// "off" and "on" are switches only without a location; with "top left" the word is a label. Words
// are matched in either case, and a direction not named stays 0: "vcenter" gives vertical 1,
// horizontal 0. A numeric location 5|6 is taken as it is, with inside set to 2. Orientation is -1
// unless given, but a 1 already in p.legend is kept.
TEST_F(Settings, LegendMembers) {
    const struct {
        const char* call;
        double enabled, vertical, horizontal, inside, orientation;
        const char* text0;
    } cases[] = {
        {"plotSetLegend(&p, \"off\");", 0, 0, 0, 0, 0, ""},
        {"plotSetLegend(&p, \"ON\");", 1, 0, 0, 0, -1, ""},
        {"plotSetLegend(&p, \"off\", \"top left\");", 1, 0, 2, 0, -1, "off"},
        {"plotSetLegend(&p, \"a\" $| \"b\", \"Bottom Right Outside\");", 1, 2, 0, 1, -1, "a"},
        {"plotSetLegend(&p, \"a\", \"vcenter\");", 1, 1, 0, 0, -1, "a"},
        {"plotSetLegend(&p, \"a\", \"hcenter middle\");", 1, 1, 1, 0, -1, "a"},
        {"plotSetLegend(&p, \"a\", 5|6, 0.6);", 1, 5, 6, 2, 1, "a"},
        {"p.legend = 0|0|0|0|1; plotSetLegend(&p, \"a\", \"top\");", 1, 0, 0, 0, 1, "a"},
        {"plotSetLegend(&p, \"kept\");", 1, 0, 0, 0, -1, "kept"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.call);
        // p outlives the program in the workspace, so legend and texts are emptied first;
        // otherwise a row would start from what the row before it set.
        ASSERT_EQ(run(std::string("struct plotControl p; p.legend = {}; p.legendTexts = \"\";") +
                      k.call + " plotXY(p, 1|2, ones(2,2));"),
                  0)
            << errors();
        const Graph& g = only_graph();
        // True for the first row alone. Its legend vector was empty, so the other members have no
        // expected value and only the flag is compared.
        if (k.enabled == 0 && std::string(k.call).find("off") != std::string::npos &&
            std::string(k.call).find("top") == std::string::npos) {
            // "off" alone changes the enabled flag only.
            EXPECT_EQ(g.g.legendEnabled, 0);
        } else {
            EXPECT_EQ(g.g.legendEnabled, k.enabled);
            EXPECT_EQ(g.g.legendPositionVertical, k.vertical);
            EXPECT_EQ(g.g.legendPositionHorizontal, k.horizontal);
            EXPECT_EQ(g.g.legendPositionInside, k.inside);
            EXPECT_EQ(g.g.legendPositionOrientation, k.orientation);
        }
        EXPECT_STREQ(g.curves[0].c.legText, k.text0);
    }
}

TEST_F(Settings, LegendRefusalsLeaveTheStructure) {
    const struct {
        const char* call;
        int error;
        const char* message;
    } cases[] = {
        {"plotSetLegend(&p, \"a\", 1|2|3);", 446,
         "'plotSetLegend' : third input is matrix, but size is not 2x1\n"},
        {"plotSetLegend(&p, \"a\", &p);", 642,
         "'plotSetLegend' : third input must be string or 2x1 vector\n"},
        {"plotSetLegend(&p, 5);", 666, nullptr},
        {"plotSetLegend(p, \"a\");", 165, nullptr},
        {"plotSetLegend(&s, \"a\");", 508, nullptr},
        {"plotSetLegend(&p, \"a\", \"top\", \"x\");", 71, nullptr},
        {"plotSetLegend(&p);", 105, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.call);
        // "keep" is set in the same program just before the refused call, so whatever the call
        // changes would be seen in the next program.
        EXPECT_EQ(run(std::string("struct plotControl p; struct plotAnnotation s; p.legendTexts = "
                                  "\"keep\"; ") +
                      k.call),
                  k.error)
            << errors();
        if (k.message) {
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
        // p is still in the workspace although the last program stopped with an error; plotting
        // with it reads the structure back through the legend text.
        ASSERT_EQ(run("plotXY(p, 1, 2);"), 0) << errors();
        EXPECT_STREQ(only_graph().curves[0].c.legText, "keep");
    }
}

TEST_F(Settings, LegendOfAProcedureLocal) {
    // The pointer here is to a structure local to a procedure, not to a global of the workspace.
    // The change has to reach that local before plotXY reads it in the same call.
    ASSERT_EQ(run("proc (0) = f(); struct plotControl q; plotSetLegend(&q, \"mine\", \"left\");"
                  " plotXY(q, 1, 2); endp; f();"),
              0)
        << errors();
    EXPECT_STREQ(only_graph().curves[0].c.legText, "mine");
    EXPECT_EQ(only_graph().g.legendPositionHorizontal, 2);
}

// A .plot file, in either case of letters, needs no size; other types do. Without a unit the host
// gets 3, with "IN" 2 and with "cm" 0. The size 4|6 is width then height, and the host receives
// the height first.
TEST_F(Settings, SaveArguments) {
    const struct {
        const char* program;
        int error;
        const char* message;
        // The defaults let the refused rows end after the message; those rows never compare these
        // members.
        int units = 0, dpi = 0;
        double height = 0, width = 0;
    } cases[] = {
        {"plotSave(\"g.PLOT\");", 0, nullptr, 3, 0, 0, 0},
        {"plotSave(\"g.png\", 4|6);", 0, nullptr, 3, 0, 6, 4},
        {"plotSave(\"g.png\", 4~6, \"IN\");", 0, nullptr, 2, 0, 6, 4},
        {"plotSave(\"g.pdf\", 4|6, \"cm\", 300);", 0, nullptr, 0, 300, 6, 4},
        {"plotSave(\"g.png\");", 105,
         "'plotSave' : second input, 'size' required for all file types except '.plot'\n"},
        {"plotSave(\"g.png\", 4|6, \"ft\");", 117,
         "'plotSave' : unit not recognized. valid inputs are ['cm', 'mm', 'in', 'px'].\n"},
        {"plotSave(\"g.png\", 4);", 71, "'plotSave' : second input must be 2x1 vector\n"},
        {"plotSave(\"g.png\", 4|6, 5);", 642, "'plotSave' : third input must be string\n"},
        {"plotSave(\"g.png\", 4|6, \"px\", \"a\");", 71,
         "'plotSave' : fourth input must be scalar\n"},
        {"plotSave(5);", 661, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
        if (k.error) {
            // A refused call must not have asked the host to write anything.
            EXPECT_TRUE(state().saves.empty());
            continue;
        }
        ASSERT_EQ(state().saves.size(), 1u);
        const Save& s = state().saves[0];
        EXPECT_EQ(s.units, k.units);
        EXPECT_EQ(s.dpi, k.dpi);
        EXPECT_EQ(s.second, k.height);
        EXPECT_EQ(s.first, k.width);
    }
    // The arguments are valid, so the host is reached and its answer decides: map_result makes 723
    // of -723.
    state().status = -723;
    EXPECT_EQ(run("plotSave(\"g.plot\");"), 723);
    // A positive status is no error number of its own and is reported as 463.
    state().status = 1;
    EXPECT_EQ(run("plotSave(\"g.plot\");"), 463);
}

TEST_F(Settings, WindowCommandsLeaveTheStack) {
    // The sum is printed after both commands to show that they leave no stray value behind for the
    // expression to pick up.
    ASSERT_EQ(run("x = 5; plotOpenWindow(); plotCloseAll(); print x + 1;"), 0) << errors();
    EXPECT_EQ(state().calls, (S{"open", "close"}));
    EXPECT_EQ(t_out, "       6.0000000 \n");
    state().status = -724;
    EXPECT_EQ(run("plotCloseAll();"), 724);
}

TEST_F(Settings, DefaultsFromAProfile) {
    // The colours come as a host gives them: new[] arrays that the record
    // owns from then on.
    state().fill = [](qwtGraph* g, const char*) {
        char** colors = new char*[2];
        colors[0] = new char[8];
        colors[1] = new char[8];
        std::strcpy(colors[0], "#111111");
        std::strcpy(colors[1], "#222222");
        // The table and both strings are separate new[] arrays, so each needs its own slot;
        // freeing the table alone would leave two.
        for (void* p : {static_cast<void*>(colors), static_cast<void*>(colors[0]),
                        static_cast<void*>(colors[1])})
            watch(p);
        g->curves[0].graphType = 3;
        // This colour must not appear in the result: for a contour the two z colours make up
        // lineColors.
        std::strcpy(g->curves[0].lineColor, "red");
        g->curves[1].lineThick = 3;
        // Opacities are percentages in the record and fractions in the structure, so 40 is
        // expected as 0.4 and the legend's 80 as 0.8.
        g->curves[2].fillOpacity = 40;
        g->zColors = colors;
        g->zColorCount = 2;
        // zLevels stays null, so contour.levels is the count 7 as a scalar. The next test gives
        // explicit levels.
        g->zLevelCount = 7;
        g->xAxis[0].ticMajor = 5;
        g->xAxis[0].ticMinor = 2;
        g->xAxis[0].ticInterval = 0.5;
        // Set to show that it is not taken over: the program expects an empty labelFormat, while
        // the ticks and the title of the same axis do arrive.
        std::strcpy(g->xAxis[0].ticLabelFormat, "YYYY");
        std::strcpy(g->xAxis[0].label.text, "time");
        std::strcpy(g->title.text, "T");
        g->title.font.size = 16;
        g->legendEnabled = 1;
        g->legendPositionOrientation = -1;
        g->legendOpacity = 80;
        g->legendBorder.width = 2;
    };
    // Each line prints 1 when the member holds what the profile gave.
    ASSERT_EQ(run("struct plotControl p; p = plotGetDefaults(\"contour\");"
                  " print rows(p.lineColors) == 2 and p.lineColors[1] $== \"#111111\""
                  "   and p.lineColors[2] $== \"#222222\";"
                  " print p.lineWidths == (0|3|0|0|0);"
                  " print p.fillOpacities == (0|0|0.4|0|0);"
                  " print p.contour.levels == 7;"
                  " print p.xAxis.ticks == (5|2|0.5);"
                  " print strlen(p.xAxis.labelFormat) == 0;"
                  " print p.xAxis.titleText $== \"time\";"
                  " print p.title.text $== \"T\" and p.title.size == 16;"
                  " print p.legend == (1|0|0|0|-1);"
                  " print p.legendOpacity == 0.8 and p.legendBorder.width == 2;"
                  " print p.whichYAxis == 0 and p.applyOnAdd == 0;"),
              0)
        << errors();
    EXPECT_EQ(state().calls, (S{"prefs contour"}));
    std::string want;
    // One line for each of the eleven print statements; a new one in the program needs this number
    // raised.
    for (int i = 0; i < 11; ++i) want += "       1.0000000 \n";
    EXPECT_EQ(t_out, want);
    EXPECT_EQ(watched_left(), 0) << "the z colours the host gave were not freed";
}

// Explicit z levels come back as a column, and the record's z arrays are
// freed with it (the failure after the host's fill: NoPlotDefinitions).
TEST_F(Settings, DefaultsFreeTheHostsZArrays) {
    state().fill = [](qwtGraph* g, const char*) {
        g->curves[0].graphType = GRAPH_SURFACE;
        // The levels are unevenly spaced, so neither a count nor an evenly filled range could pass
        // for them.
        g->zLevels = new double[3]{1, 2, 4};
        g->zLevelCount = 3;
        g->zColors = new char*[1];
        g->zColors[0] = new char[5];
        std::strcpy(g->zColors[0], "blue");
        g->zColorCount = 1;
        // Watched once all the arrays exist. The program runs after this, so watched_left() is 0
        // only if the engine has released the table, its string and the levels.
        watch(g->zLevels);
        watch(g->zColors);
        watch(g->zColors[0]);
    };
    ASSERT_EQ(run("struct plotControl p; p = plotGetDefaults(\"surface\");"
                  " print p.contour.levels == (1|2|4);"
                  " print rows(p.lineColors) == 1 and p.lineColors[1] $== \"blue\";"),
              0)
        << errors();
    EXPECT_EQ(t_out, "       1.0000000 \n       1.0000000 \n");
    EXPECT_EQ(watched_left(), 0);
}

TEST_F(Settings, DefaultsStatusesAndMissingDefinition) {
    // -722 stops the program as error 722, whereas -721 below is one of the two warnings that
    // map_result lets through.
    state().prefs_status = -722;
    EXPECT_EQ(run("p = plotGetDefaults(\"nosuch\");"), 722);
    state().prefs_status = -721;
    // With a status other than 0 the capture host fills nothing in, so the structure is built from
    // an untouched record: legend all zero and the first colour empty.
    ASSERT_EQ(run("struct plotControl p; p = plotGetDefaults(\"xy\"); print p.legend == zeros(5,1);"
                  " print strlen(p.lineColors[1]) == 0;"),
              0)
        << errors();
    EXPECT_EQ(texts(ERROR_KIND_WARNING).size(), 1u);
    EXPECT_EQ(t_out, "       1.0000000 \n       1.0000000 \n");
    // Back to success, so that the refusals below come from the argument. A number and an empty
    // string give the same error.
    state().prefs_status = 0;
    EXPECT_EQ(run("p = plotGetDefaults(5);"), 644);
    EXPECT_EQ(run("p = plotGetDefaults(\"\");"), 644);
}

class NoPlotDefinitions : public GraphTest {
    // With no library the workspace does not know plotControl, and plotGetDefaults cannot build
    // its result.
    std::string definitions() const override { return ""; }
};

TEST_F(NoPlotDefinitions, DefaultsNeedTheDefinition) {
    state().fill = [](qwtGraph* g, const char*) {
        g->zLevels = new double[2]{0, 1};
        g->zLevelCount = 2;
        watch(g->zLevels);
    };
    // The error comes after the host has attached its levels, so this is the early way out on
    // which the record still has to be released.
    EXPECT_EQ(run("p = plotGetDefaults(\"xy\");"), 507);
    // The host was asked first, and what it attached is freed all the same.
    EXPECT_EQ(state().calls, (S{"prefs xy"}));
    EXPECT_EQ(watched_left(), 0);
}

// The hues are spread evenly round the circle and wrap at 1: five colours from 0.5 have hues 0.5,
// 0.7, 0.9, 0.1 and 0.3. With saturation 0 the hue does not matter and all channels equal the
// lightness: 0.5 gives floor(127.5 + 0.5) = 128, written 80 in hexadecimal.
TEST_F(Settings, HslPalettes) {
    // Expected texts from Python's colorsys.hls_to_rgb, rounded as
    // floor(255 c + 0.5).
    const struct {
        const char* program;
        S colours;
    } cases[] = {
        {"getHSLPalette(4);", {"#db5f57", "#91db57", "#57d3db", "#a157db"}},
        {"getHSLPalette(3, 0.2, 0, 0.5);", {"#808080", "#808080", "#808080"}},
        {"getHSLPalette(5, 0.5, 1, 0.25);",
         {"#007f80", "#190080", "#80004c", "#804d00", "#198000"}},
        {"getHSLPalette(1, 0.99, 0.3, 0.9);", {"#eddedf"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        // Writes the expected colours as an expression of the language, a string column joined
        // with $|, so that the comparison is made inside the program.
        std::string want = "\"" + k.colours[0] + "\"";
        for (size_t i = 1; i < k.colours.size(); ++i) want += " $| \"" + k.colours[i] + "\"";
        ASSERT_EQ(run(std::string("c = ") + k.program + " w = " + want +
                      "; print rows(c) == rows(w) and (c $== w); print c;"),
                  0)
            << errors();
        // The first line is the verdict and the only one compared. The palette printed after it is
        // there for the failure message.
        EXPECT_EQ(t_out.substr(0, t_out.find('\n') + 1), "       1.0000000 \n") << t_out;
    }
}

TEST_F(Settings, PaletteRefusals) {
    // A saturation or lightness outside 0 to 1 gives 660, a count below 1 gives 659.
    // blendColorPalette refuses as many colours as it was given, 3 from three or 2 from two.
    // Arguments are checked before the library is looked for: a count of 0 gives 659 where a valid
    // call gives 726.
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"x = getHSLPalette(4, 1.5);", 660},
        {"x = getHSLuvPalette(4, 0.5, -0.1);", 660},
        {"x = getHSLPalette(0);", 659},
        {"x = getHSLPalette(\"a\");", 71},
        {"x = getHSLPalette(2, \"a\");", 71},
        {"x = getHSLPalette(1, 2, 3, 4, 5);", 105},
        {"x = blendColorPalette(\"a\" $~ \"b\", 4);", 167},
        {"x = blendColorPalette(\"a\" $| \"b\" $| \"c\", 3);", 117},
        {"x = blendColorPalette(\"a\" $| \"b\", 2);", 117},
        {"x = blendColorPalette(\"a\" $| \"b\", \"n\");", 71},
        {"x = blendColorPalette(\"a\", 4);", 71},
        // Without the graphics library the named palettes are not there.
        {"x = getColorPalette(\"viridis\");", 726},
        {"x = listColorPalettes();", 726},
        {"x = blendColorPalette(\"red\" $| \"blue\", 4);", 726},
        {"x = getColorPalette(5);", 71},
        {"x = getColorPalette(\"v\", 0);", 659},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
    }
    // Lightness 1 is scaled to 99: the colours are not white.
    EXPECT_EQ(run("print sumc(getHSLuvPalette(2, 0.01, 0.9, 1) .$== \"#ffffff\");"), 0);
    // The sum counts the white entries among the two colours, so 0 means that neither is white.
    EXPECT_EQ(t_out, "       0.0000000 \n");
}

} // namespace
