#include "help/helpnetworkreply.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cstring>

HelpNetworkReply::HelpNetworkReply(const QNetworkRequest& request, const QByteArray& data,
                                   const QString& mimeType)
    : m_data(data), m_initialLength(data.size()) {
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
    setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
    setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(m_initialLength));
    QTimer::singleShot(0, this, &QNetworkReply::metaDataChanged);
    QTimer::singleShot(0, this, &QNetworkReply::readyRead);
    // All the data is here from the start, so the reply is finished at
    // once. The web view sniffs a document's type from its first 512 bytes
    // and waits for more, or for the end, before it reads: a shorter
    // document announced finished only once read would never load.
    QTimer::singleShot(0, this, [this] {
        setFinished(true);
        emit finished();
    });
}

qint64 HelpNetworkReply::bytesAvailable() const {
    return m_data.size() + QNetworkReply::bytesAvailable();
}

qint64 HelpNetworkReply::readData(char* buffer, qint64 maximum) {
    const qint64 count = std::min<qint64>(m_data.size(), maximum);
    if (count > 0) {
        std::memcpy(buffer, m_data.constData(), size_t(count));
        m_data.remove(0, int(count));
    }
    return count;
}
