// The locate list's order: case ignored, feeds in order for texts that fold
// alike, a name before the names it begins, differences past the first
// sixteen characters after the common folder, exact duplicates once.
#include "projectview/locatetreemodel.h"
#include "qttest.h"

class LocateOrderTest : public QObject {
    Q_OBJECT

  private slots:
    void orderAndDuplicates() {
        LocateTreeModel model;
        std::vector<QString> project{"/r/B.src",
                                     "/r/a.src",
                                     "/r/abcdefghijklmnopq_long_2.src",
                                     "/r/abcdefghijklmnopq_long_1.src",
                                     "/r/ab",
                                     "/r/a.src"};
        std::vector<QString> source{"/r/A.SRC", "/r/ab/c.src"};
        model.setProjectFiles(project);
        model.setSourceFiles(source);
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.index(r, 0).data(LocateTreeModel::LocateFullPathRole).toString();
        QCOMPARE(rows, (QStringList{"/r/a.src", "/r/A.SRC", "/r/ab", "/r/ab/c.src",
                                    "/r/abcdefghijklmnopq_long_1.src",
                                    "/r/abcdefghijklmnopq_long_2.src", "/r/B.src"}));
        // One entry, and an empty list (the feeds are swapped in: each call
        // takes a vector of its own).
        std::vector<QString> one{"/only"}, noSource, noProject;
        model.setSourceFiles(noSource);
        model.setProjectFiles(one);
        QCOMPARE(model.rowCount(), 1);
        model.setProjectFiles(noProject);
        QCOMPARE(model.rowCount(), 0);
    }
};

ORVIK_QT_TEST(LocateOrderTest)
#include "locateorder_test.moc"
