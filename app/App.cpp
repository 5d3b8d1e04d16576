#include "app/App.h"

#include "app/I18nController.h"
#include "app/NetworkStatus.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcApp, "ztl.app")
}

App::App(QObject* parent)
    : QObject(parent)
{
    m_i18n = new I18nController(this);
    m_network = new NetworkStatus(this);
}

App::~App()
{
    delete m_network;
    delete m_i18n;
}

bool App::start()
{
    qCInfo(lcApp) << "Zentaloop" << version() << "starting up";
    m_i18n->loadSavedLanguage();
    // The SIP endpoint is not part of this build yet, so SIP does not run.
    return false;
}

} // namespace ztl
