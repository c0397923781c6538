/*
 * Paints one step of a cross-fade by mixing two images pixel by pixel. Transition::paint turns the
 * time since m_startTime into a blend factor and hands it to drawBlendedImage, which writes the
 * mix into m_tempImage and draws that. Nothing here schedules repaints: the caller has to keep
 * painting while running() is true, and a paint past the end clears m_running.
 */
#include "framework/animation.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

#include <cmath>

void Animation::paint(QPainter* painter, const QStyleOption* option) {
    Q_UNUSED(painter)
    Q_UNUSED(option)
}

void Animation::drawBlendedImage(QPainter* painter, const QRect& rect, float alpha) {
    if (m_secondaryImage.isNull() || m_primaryImage.isNull()) return;
    // bits() below detaches this shared copy, so mixing never writes into the end image. For a
    // depth other than 32 the copy is drawn unmixed.
    if (m_tempImage.isNull()) m_tempImage = m_secondaryImage;
    // Fixed-point weights that add up to 256: alpha 0.25 gives a = 64 and ia = 192, so channel
    // values 200 and 100 mix to (38400 + 6400) >> 8 = 175.
    const int a = int(std::lround(alpha * 256));
    const int ia = 256 - a;
    const int sw = m_primaryImage.width();
    const int sh = m_primaryImage.height();
    const int bpl = m_primaryImage.bytesPerLine();
    if (m_primaryImage.depth() == 32) {
        // Rows are stepped with the start image's bytes per line, as all
        // three images share its size and format.
        uchar* mixed_data = m_tempImage.bits();
        const uchar* back_data = m_primaryImage.bits();
        const uchar* front_data = m_secondaryImage.bits();
        for (int sy = 0; sy < sh; sy++) {
            auto* mixed = reinterpret_cast<quint32*>(mixed_data);
            const auto* back = reinterpret_cast<const quint32*>(back_data);
            const auto* front = reinterpret_cast<const quint32*>(front_data);
            for (int sx = 0; sx < sw; sx++) {
                const quint32 bp = back[sx];
                const quint32 fp = front[sx];
                mixed[sx] =
                    quint32(((((bp >> 24) & 0xff) * ia + ((fp >> 24) & 0xff) * a) >> 8) << 24) |
                    quint32(((((bp >> 16) & 0xff) * ia + ((fp >> 16) & 0xff) * a) >> 8) << 16) |
                    quint32(((((bp >> 8) & 0xff) * ia + ((fp >> 8) & 0xff) * a) >> 8) << 8) |
                    quint32((((bp & 0xff) * ia + (fp & 0xff) * a) >> 8));
            }
            mixed_data += bpl;
            back_data += bpl;
            front_data += bpl;
        }
    }
    painter->drawImage(rect, m_tempImage);
}

void Transition::paint(QPainter* painter, const QStyleOption* option) {
    float alpha = 1.0;
    if (m_duration > 0) {
        const QTime current = QTime::currentTime();
        // QTime has no date, so after midnight the start can lie ahead of now; restarting from now
        // keeps timeDiff from going negative.
        if (m_startTime > current) m_startTime = current;
        const int timeDiff = m_startTime.msecsTo(current);
        alpha = timeDiff / float(m_duration);
        if (timeDiff > m_duration) {
            m_running = false;
            alpha = 1.0;
        }
    } else {
        m_running = false;
    }
    drawBlendedImage(painter, option->rect, alpha);
}
