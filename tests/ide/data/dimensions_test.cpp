// The plane walk of N-dimensional arrays: odometer steps with end stops,
// the offsets they give, both announcements on every step, and 64-bit
// offsets of planes beyond 2^31 elements.
#include <QtCore/QList>

#include <memory>

#include "workspace_fixture.h"

#include "data/arraytraverse.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "qttest.h"

namespace {

// A view of an array's dimension block alone: its elements are never read.
std::unique_ptr<SymbolView> dimensionBlock(const QList<double>& sizes) {
    // The sizes are stored as doubles in one column, so {2, 3, 4, 5} becomes a block of four rows.
    auto* block = static_cast<double*>(engine_malloc(size_t(sizes.size()) * sizeof(double)));
    for (int i = 0; i < sizes.size(); ++i) block[i] = sizes[i];
    return std::unique_ptr<SymbolView>(SymbolUtil::rawSymbolView("a", block, sizes.size(), 1, 17));
}

} // namespace

// Covers the dimension logic through ArrayTraverse, whose signals can be counted with spies, and
// through a small local class that implements the interface directly. In each case
// initDimensions() has to read the sizes from the source before a step or an offset means
// anything.
class DimensionsTest : public QObject {
    Q_OBJECT

  private slots:
    void fourDimensionalWalk() {
        auto view = dimensionBlock({2, 3, 4, 5});
        ArrayTraverse walk(view.get());
        walk.initDimensions();
        // The last two sizes form a plane, here 4 by 5 or 20 elements, and the sizes before them
        // are walked. That leaves 2 * 3 = 6 planes, with indices counted from 1.
        QCOMPARE(walk.leadingDimensionCount, 2);
        QCOMPARE(walk.dimensions(), QList<int>({2, 3}));
        QCOMPARE(walk.planeIndices(), QList<int>({1, 1}));
        QCOMPARE(walk.planeOffset, 0LL);
        QCOMPARE(walk.planeCount(), 6LL);

        QSignalSpy before(&walk, &ArrayTraverse::dimensionsAboutToChange);
        QSignalSpy after(&walk, &ArrayTraverse::dimensionsChanged);
        walk.nextPlane();
        QCOMPARE(walk.planeIndices(), QList<int>({1, 2}));
        // The offset counts elements: ((i - 1) * 3 + (j - 1)) * 20 for indices {i, j}. {1, 2}
        // gives 20, {2, 1} gives 60 and {2, 3} gives 100.
        QCOMPARE(walk.planeOffset, 20LL);
        walk.nextPlane();
        // The first of these two steps reaches {1, 3}; the second carries over, as the last index
        // is at its size 3, and gives {2, 1}.
        walk.nextPlane();
        QCOMPARE(walk.planeIndices(), QList<int>({2, 1}));
        QCOMPARE(walk.planeOffset, 60LL);
        walk.previousPlane();
        QCOMPARE(walk.planeIndices(), QList<int>({1, 3}));
        QCOMPARE(walk.planeOffset, 40LL);
        // Three steps forward and one back, each announced once before and once after the change.
        QCOMPARE(before.count(), 4);
        QCOMPARE(after.count(), 4);

        // End stops: the position stays, both announcements are still made.
        walk.setPlaneIndices({2, 3});
        QCOMPARE(walk.planeOffset, 100LL);
        walk.nextPlane();
        QCOMPARE(walk.planeIndices(), QList<int>({2, 3}));
        QCOMPARE(walk.planeOffset, 100LL);
        walk.setPlaneIndices({1, 1});
        walk.previousPlane();
        QCOMPARE(walk.planeIndices(), QList<int>({1, 1}));
        // Two more steps and two setPlaneIndices() calls bring the count from 4 to 8, so setting a
        // position announces once, however many indices it changes.
        QCOMPARE(before.count(), 8);
        QCOMPARE(after.count(), 8);

        // A dimension that is not there is ignored without announcement.
        walk.setPlaneIndex(5, 1);
        QCOMPARE(before.count(), 8);
        walk.setPlaneIndex(0, 2);
        QCOMPARE(walk.planeOffset, 60LL);
    }

    // Every plane is visited once, in order, as the import dialog walks them.
    void enumeratesEveryPlane() {
        auto view = dimensionBlock({4, 2, 2});
        ArrayTraverse walk(view.get());
        walk.initDimensions();
        QCOMPARE(walk.leadingDimensionCount, 1);
        QCOMPARE(walk.planeCount(), 4LL);
        QList<QList<int>> seen;
        QList<qint64> offsets;
        // The loop is bounded by the plane count, not by the position: at the end stop nextPlane()
        // stays on the last plane and gives no sign that the walk is over.
        for (qint64 p = 0; p < walk.planeCount(); ++p) {
            seen << walk.planeIndices();
            offsets << walk.planeOffset;
            walk.nextPlane();
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(seen, (QList<QList<int>>{{1}, {2}, {3}, {4}}));
        QCOMPARE(offsets, (QList<qint64>{0, 4, 8, 12}));
    }

    void twoDimensions() {
        auto view = dimensionBlock({3, 4});
        ArrayTraverse walk(view.get());
        walk.initDimensions();
        QCOMPARE(walk.leadingDimensionCount, 0);
        // With no leading dimensions there is still one plane, the matrix itself.
        QCOMPARE(walk.planeCount(), 1LL);
        QSignalSpy after(&walk, &ArrayTraverse::dimensionsChanged);
        walk.nextPlane();
        walk.previousPlane();
        QCOMPARE(after.count(), 2);
        QCOMPARE(walk.planeOffset, 0LL);
    }

    void planesBeyond32Bits() {
        auto view = dimensionBlock({3, 50000, 50000});
        ArrayTraverse walk(view.get());
        walk.initDimensions();
        walk.setPlaneIndex(0, 3);
        // Index 3 skips two planes of 50000 * 50000 = 2,500,000,000 elements. One such plane
        // already exceeds the largest 32-bit int, 2,147,483,647, so the product itself has to be
        // computed in 64 bits.
        QCOMPARE(walk.planeOffset, 5000000000LL);
    }

    void notAnArray() {
        struct Model : ModelDimensionInterface {
            SymbolView* source = nullptr;
            // Both callbacks add to one counter, since the test only needs to know that neither
            // was called.
            int announcements = 0;
            void dimensionsAboutToChange() override { ++announcements; }
            void dimensionsChanged() override { ++announcements; }
            SymbolView* dimensionSource() const override { return source; }
        } model;
        auto array = dimensionBlock({2, 3, 4, 5});
        model.source = array.get();
        // Gives the model dimensions first, so that the next call has something to leave
        // untouched.
        model.initDimensions();
        auto* element = static_cast<double*>(engine_malloc(sizeof(double)));
        *element = 1;
        std::unique_ptr<SymbolView> matrix(SymbolUtil::rawSymbolView("m", element, 1, 1, 6));
        model.source = matrix.get();
        // A source that is not an array is ignored: the sizes {2, 3} of the earlier one stay.
        model.initDimensions();
        QCOMPARE(model.dimensions(), QList<int>({2, 3}));
        QCOMPARE(model.leadingDimensionCount, 2);

        // Without a source, updating and stepping do nothing and announce nothing. The count of 0
        // below also covers the two initDimensions() calls above.
        model.source = nullptr;
        model.updateOffset();
        model.nextPlane();
        model.previousPlane();
        QCOMPARE(model.announcements, 0);
        model.clearDimensions();
        QCOMPARE(model.planeIndices(), QList<int>());
        QCOMPARE(model.leadingDimensionCount, 0);
    }

    void castsToTheInterface() {
        auto view = dimensionBlock({2, 2, 2});
        ArrayTraverse walk(view.get());
        // Going through a plain QObject pointer makes the cast depend on the class's meta-object
        // and not on its static type. qobject_cast finds an interface by its identifier string,
        // the one checked directly below.
        QObject* object = &walk;
        QVERIFY(qobject_cast<ModelDimensionInterface*>(object) != nullptr);
        QVERIFY(walk.qt_metacast("ORVIK.ModelDimensionInterface") != nullptr);
    }
};

ORVIK_QT_TEST(DimensionsTest)
#include "dimensions_test.moc"
