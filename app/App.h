#pragma once

#include <QObject>
#include <QString>

namespace ztl {

class I18nController;
class NetworkStatus;

// The composition root: creates, owns and wires every service and view model, and is the one
// object QML sees (context property "App"). Members are created in declaration order and
// destroyed in reverse.
class App : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("app/I18nController.h")
    Q_MOC_INCLUDE("app/NetworkStatus.h")
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(ztl::I18nController* i18n READ i18n CONSTANT)
    Q_PROPERTY(ztl::NetworkStatus* network READ network CONSTANT)

public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    bool start();

    static QString version() { return QStringLiteral("0.1.0"); }
    I18nController* i18n() const { return m_i18n; }
    NetworkStatus* network() const { return m_network; }

private:
    I18nController* m_i18n = nullptr;
    NetworkStatus* m_network = nullptr;
};

} // namespace ztl
