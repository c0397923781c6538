// The network access manager of a help viewer: answers "qthelp" and "about"
// requests from the help collection, the MathJax files from the program's
// resources, and every other scheme with an empty page, so a help document
// never reaches the network or the local files.
#pragma once

#include <QtNetwork/QNetworkAccessManager>

class QHelpEngine;

class HelpNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

  public:
    HelpNetworkAccessManager(QHelpEngine* engine, QObject* parent);

    // The MIME type of a help URL by its ending (case-sensitive).
    static QString mimeTypeForUrl(const QString& url);

  protected slots:
    // The web view sends a request to the manager only for a scheme the
    // manager lists: "qthelp" and "about" join the standard ones.
    QStringList supportedSchemesImplementation() const;

  protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

  private:
    QHelpEngine* m_engine;
};
