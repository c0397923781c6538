#include "help/helpnetworkaccessmanager.h"

#include <QtHelp/QHelpEngine>

#include "help/helpnetworkreply.h"

// The MathJax resource lives in an object of its own in this static
// library; naming its initialiser here links it in.
static void initMathJaxResource() {
    Q_INIT_RESOURCE(mathjax);
}

HelpNetworkAccessManager::HelpNetworkAccessManager(QHelpEngine* engine, QObject* parent)
    : QNetworkAccessManager(parent), m_engine(engine) {
    static const bool registered = (initMathJaxResource(), true);
    Q_UNUSED(registered);
}

QStringList HelpNetworkAccessManager::supportedSchemesImplementation() const {
    return QNetworkAccessManager::supportedSchemesImplementation()
           << QStringLiteral("qthelp") << QStringLiteral("about");
}

QString HelpNetworkAccessManager::mimeTypeForUrl(const QString& url) {
    static const std::pair<const char*, const char*> types[] = {
        {".svg", "image/svg+xml"},
        {".svgz", "image/svg+xml"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".woff", "application/font-woff"},
        {".woff2", "application/font-woff2"},
        {".eot", "application/vnd.ms-fontobject"},
        {".ttf", "application/font-sfnt"},
        {".gif", "image/gif"},
        {".jpg", "image/jpeg"},
        {".png", "image/png"},
    };
    for (const auto& [ending, type] : types)
        if (url.endsWith(QLatin1String(ending))) return QLatin1String(type);
    return QStringLiteral("text/html");
}

QNetworkReply* HelpNetworkAccessManager::createRequest(Operation operation,
                                                       const QNetworkRequest& request,
                                                       QIODevice* outgoingData) {
    // The replies belong to the manager: one still pending when its viewer
    // goes must not finish into a manager that is gone.
    const auto owned = [this](HelpNetworkReply* reply) {
        reply->setParent(this);
        return reply;
    };
    const QUrl url = request.url();
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("qthelp") && scheme != QLatin1String("about"))
        return owned(new HelpNetworkReply(request, QByteArray(), QStringLiteral("text/html")));
    const QString text = url.toString();
    const QString mimeType = mimeTypeForUrl(text);
    const QString path = url.toString(QUrl::RemoveScheme).section(QLatin1Char('/'), 4);
    if (path.startsWith(QLatin1String("MathJax"))) {
        QNetworkRequest resource(request);
        resource.setUrl(QUrl(QStringLiteral("qrc:///") + path));
        return QNetworkAccessManager::createRequest(operation, resource, outgoingData);
    }
    const QByteArray data = m_engine ? m_engine->fileData(url) : QByteArray();
    return owned(new HelpNetworkReply(request, data, mimeType));
}
