// An in-memory network reply: a complete byte array with its MIME type,
// drained as the reader reads, announcing its data and its end through the
// event loop as a network reply does.
#pragma once

#include <QtNetwork/QNetworkReply>

class HelpNetworkReply : public QNetworkReply {
    Q_OBJECT

  public:
    HelpNetworkReply(const QNetworkRequest& request, const QByteArray& data,
                     const QString& mimeType);

    qint64 bytesAvailable() const override;
    void abort() override {}

  protected:
    qint64 readData(char* buffer, qint64 maximum) override;

  private:
    QByteArray m_data;
    qint64 m_initialLength;
};
