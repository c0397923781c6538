#include "canvas/gfx3dwindow.h"

#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/QValue3DAxis>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "canvas/ov3dsurface.h"
#include "preferences/graphpreferencesdata.h"

Gfx3DWindow::Gfx3DWindow(QWidget* parent)
    : GfxWindow(Gfx3DWin, parent), surface(new OV3DSurface), label(new QLabel) {
    label->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    connect(surface, &OV3DSurface::renderTitle, this, &Gfx3DWindow::refreshTitle);
    container = QWidget::createWindowContainer(surface);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    container->setFocusPolicy(Qt::StrongFocus);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label, 0);
    layout->addWidget(container, 1);
    setCentralWidget(central);
}

// The container owns the surface window and the layout the label; both go
// with the central widget.
Gfx3DWindow::~Gfx3DWindow() = default;

void Gfx3DWindow::loadGraph() {
    surface->loadGraph(graph());
}

void Gfx3DWindow::addCurvesExec(const qwtGraph* g) {
    surface->loadCurve(g);
    qwtGraph* record = graph();
    if (!record) return;
    record->xAxis[0].rangeMin = surface->xBounds().minimum;
    record->xAxis[0].rangeMax = surface->xBounds().maximum;
    record->yAxis[0].rangeMin = surface->yBounds().minimum;
    record->yAxis[0].rangeMax = surface->yBounds().maximum;
    record->zAxis.rangeMin = surface->zBounds().minimum;
    record->zAxis.rangeMax = surface->zBounds().maximum;
}

void Gfx3DWindow::refreshTitle() {
    const qwtGraph* g = graph();
    if (!g) return;
    const QString text = GraphPreferencesData::fromEncoding(g->title.text);
    label->setVisible(!text.isEmpty());
    label->setText(text);
    QFont font(QString::fromUtf8(g->title.font.face,
                                 int(strnlen(g->title.font.face, sizeof g->title.font.face))));
    if (const int size = GraphicsUtil::drawnFontSize(g->title.font.size)) font.setPointSize(size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    label->setFont(font);
    const QString colour = g->title.color[0] ? QString::fromUtf8(g->title.color) : "#000000";
    label->setStyleSheet(QString("QLabel { color: %1; background-color: %2 }")
                             .arg(colour, QString::fromUtf8(g->bkgColor)));
}

QSizeF Gfx3DWindow::sceneSize() const {
    double h = surface->height();
    if (label->isVisibleTo(this)) h += label->height();
    return QSizeF(surface->width(), h);
}

void Gfx3DWindow::renderGraph(QPainter* painter, const QSize& size, double textScale) const {
    const int r = int(devicePixelRatio());
    const double k = textScale > 0 ? textScale : 1.0;
    int offset = 0;
    if (label->isVisibleTo(this)) {
        // The title's share of the width is taken from the surface's widget,
        // which its layout sizes at once: the surface window's own size
        // follows the X server's answer, which comes late on a loaded
        // machine, and a width of 0 then dropped the title. A container
        // never laid out has width 0: the title is then drawn 0 wide.
        // Texts k times as large: the title laid out k times narrower and
        // drawn scaled.
        const int w = container->width() > 0
                          ? int(size.width() / k * label->width() / container->width())
                          : 0;
        const QSize old = label->size();
        const int h = label->heightForWidth(w) > 0 ? label->heightForWidth(w) : label->height();
        label->resize(w, h);
        painter->save();
        if (k != 1.0) painter->scale(k, k);
        label->render(painter, QPoint(0, 0), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter->restore();
        label->resize(old);
        offset = int(std::lround(h * k));
    }
    const qreal sceneRatio = surface->scene()->devicePixelRatio();
    surface->scene()->setDevicePixelRatio(1);
    // The labels at their size in the picture and the scene fitted to it,
    // then the window's fitting back as it was.
    const OV3DSurface::Fitting window = surface->fitting();
    const QSize picture(size.width() * r, size.height() * r - r * offset);
    // The labels sized for a picture of k device pixels to a pixel.
    surface->fitScene(picture, r * k);
    QImage image = surface->renderToImage(8, picture);
    surface->scene()->setDevicePixelRatio(sceneRatio);
    surface->restoreFitting(window);
    image.setDevicePixelRatio(r);
    painter->drawImage(QPoint(0, offset), image);
}

Range Gfx3DWindow::axisRange(Qt::Alignment alignment) const {
    const QtDataVisualization::QValue3DAxis* axis =
        (alignment & (Qt::AlignTop | Qt::AlignBottom))   ? surface->axisX()
        : (alignment & (Qt::AlignLeft | Qt::AlignRight)) ? surface->axisZ()
                                                         : surface->axisY();
    return Range(axis->min(), axis->max(), -1);
}
