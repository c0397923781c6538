/*
 * Turns a numeric icon id into a QIcon by way of a table fixed at compile time. The first use
 * builds the one factory, whose constructor copies the table into a hash keyed by id; lookups
 * after that just read the hash. Callers go through the static icon function, which finds the
 * path, builds a new QIcon from it and caches nothing. An unknown id raises no error: it ends in
 * an icon without an image.
 */
#include "canvasbase/iconfactory.h"

#include <QtCore/QString>

#include <iterator>

namespace {

// One row of the table: plain data, so that the whole table can be constexpr and needs no code to
// run before the factory is built.
struct IconEntry {
    // The key of the hash. Ids must be unique, while paths may repeat: 5 and 6 both show find.png.
    IconFactory::IconId id;
    // Points at a string literal, which lives as long as the program; nothing has to free it.
    const char* path;
};

// Ids 52, 116, 118, 120, 122 and 124 are unused; several ids share an image.
// The images of 85, 86, 117, 119 and 125 are not in the bundles, so their
// icons come out empty.
constexpr IconEntry kIconTable[] = {
    {1, ":/images/home.png"},
    {2, ":/images/edit_filelist.png"},
    {3, ":/images/open_folder.png"},
    {4, ":/images/stop.png"},
    {5, ":/images/find.png"},
    {6, ":/images/find.png"},
    {7, ":/images/run_debug.png"},
    {8, ":/images/run.png"},
    {9, ":/images/reviselayout.png"},
    {10, ":/images/set_watch.png"},
    {11, ":/images/open.png"},
    {12, ":/images/new.png"},
    {13, ":/images/data_import.png"},
    {14, ":/images/hsplitlayout.png"},
    {15, ":/images/vsplitlayout.png"},
    {16, ":/images/toggle_breakpoints.png"},
    {17, ":/images/set_watch.png"},
    {18, ":/images/debug.png"},
    {19, ":/images/copy.png"},
    {20, ":/images/cut.png"},
    {21, ":/images/paste.png"},
    {22, ":/images/prev.png"},
    {23, ":/images/next.png"},
    {24, ":/images/print.png"},
    {25, ":/images/clear_breakpoints.png"},
    {26, ":/images/stepinto.png"},
    {27, ":/images/stepout.png"},
    {28, ":/images/stepover.png"},
    {29, ":/images/runtocursor.png"},
    {30, ":/images/prev.png"},
    {31, ":/images/next.png"},
    {32, ":/images/redo.png"},
    {33, ":/images/undo.png"},
    {34, ":/images/zoompanplot.png"},
    {35, ":/images/save.png"},
    {36, ":/images/saveas.png"},
    {37, ":/images/vsplit.png"},
    {38, ":/images/hsplit.png"},
    {39, ":/images/addline.png"},
    {40, ":/images/addarrow.png"},
    {41, ":/images/addsquare.png"},
    {42, ":/images/addcircle.png"},
    {43, ":/images/addtextbox.png"},
    {44, ":/images/refresh.png"},
    {45, ":/images/statuswarning.png"},
    {46, ":/images/undockpage.png"},
    {47, ":/images/bringtofront.png"},
    {48, ":/images/sendtoback.png"},
    {49, ":/images/copy.png"},
    {50, ":/images/settings.png"},
    {51, ":/images/zoompanplot.png"},
    {53, ":/images/delete.png"},
    {54, ":/images/minus.png"},
    {55, ":/images/plus.png"},
    {56, ":/images/plus.png"},
    {57, ":/images/find_close.png"},
    {58, ":/images/find_close.png"},
    {59, ":/images/find_prev.png"},
    {60, ":/images/find_next.png"},
    {61, ":/images/advancedsettings.png"},
    {62, ":/images/find_next.png"},
    {63, ":/images/find_prev.png"},
    {64, ":/images/arrow_up.png"},
    {65, ":/images/arrow_down.png"},
    {66, ":/images/project/linkicon.png"},
    {67, ":/images/project/filtericon.png"},
    {68, ":/images/filter.png"},
    {69, ":/images/update.png"},
    {70, ":/images/update_all.png"},
    {71, ":/images/expand_down.png"},
    {72, ":/images/collapse_up.png"},
    {73, ":/images/dockpage.png"},
    {74, ":/images/pen.png"},
    {75, ":/images/prompt_arrow.png"},
    {76, ":/images/addfolder.png"},
    {77, ":/images/breakpoint.png"},
    {78, ":/images/bookmark.png"},
    {79, ":/images/debug_arrow.png"},
    {80, ":/images/group.png"},
    {81, ":/images/ungroup.png"},
    {82, ":/images/addfiles.png"},
    {83, ":/images/selectall.png"},
    {84, ":/images/gotodefinition.png"},
    {85, ":/images/filewarning.png"},
    {86, ":/images/fileerror.png"},
    {87, ":/images/statuswarning.png"},
    {88, ":/images/statuserror.png"},
    {89, ":/images/function_browser.png"},
    {90, ":/images/clearbookmark.png"},
    {91, ":/images/clearwindow.png"},
    {92, ":/images/toggle.png"},
    {93, ":/images/runselectedtext.png"},
    {94, ":/images/f1help.png"},
    {95, ":/images/inlinehelp.png"},
    {96, ":/images/closegroup.png"},
    {97, ":/images/commentcode.png"},
    {98, ":/images/beautifycode.png"},
    {99, ":/images/sort.png"},
    {100, ":/images/opengraph.png"},
    {101, ":/images/rename.png"},
    {102, ":/images/findinfolder.png"},
    {103, ":/images/expandall.png"},
    {104, ":/images/collapseall.png"},
    {105, ":/images/checkboxcheckall.png"},
    {106, ":/images/checkboxclearall.png"},
    {107, ":/images/openinnewwindow.png"},
    {108, ":/images/plus.png"},
    {109, ":/images/findnext.png"},
    {110, ":/images/sendtofile.png"},
    {111, ":/images/setworkingdirectory.png"},
    {112, ":/images/loading.png"},
    {113, ":/images/hamburgermenu.png"},
    {114, ":/images/visible.png"},
    {115, ":/images/command.png"},
    {117, ":/images/debug_page.png"},
    {119, ":/images/source_page.png"},
    {121, ":/images/data_page.png"},
    {123, ":/images/graph.png"},
    {125, ":/images/help_page.png"},
};

} // namespace

// Private, so the static in instance() is the one place that can build a factory.
IconFactory::IconFactory() {
    // Room for all rows at once, so the hash does not regrow while it is filled.
    paths_.reserve(static_cast<int>(std::size(kIconTable)));
    // The hash stores the pointer, not a copy of the text, so a path added here must outlive the
    // factory. Inserting an id a second time replaces the first path: of two rows with the same
    // id, the later one wins.
    for (const IconEntry& e : kIconTable) paths_.insert(e.id, e.path);
}

IconFactory& IconFactory::instance() {
    // A function-local static: made once, under the compiler's guard.
    static IconFactory factory;
    // The reference stays good until the static is destroyed at exit; callers must not delete it.
    return factory;
}

// Static, so callers need no factory object. Id 5 finds ":/images/find.png" in the hash; id 52 has
// no row, so value() falls back to the empty path given as its default.
QIcon IconFactory::icon(IconId id) {
    // Answered before instance() is called, so asking for id 0 does not build the table.
    if (id == 0) return QIcon();
    return QIcon(QString::fromLatin1(instance().paths_.value(id, "")));
}
