// The application object of a Qt Test program. In the ThreadSanitizer build
// it tells the checker of each event's delivery (tsan_qt.cpp), so that what a
// queued signal hands to another thread is not taken for a race.
#pragma once

#include <QtWidgets/QApplication>

namespace orvik_qttest {

#if defined(ORVIK_QT_TSAN)
class TsanApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
using TestApplication = TsanApplication;
#else
using TestApplication = QApplication;
#endif

} // namespace orvik_qttest
