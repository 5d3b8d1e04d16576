#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

namespace ztl {

class App;

// The prepaid balance shown in the top bar: amount, currency, display text, colour class and
// calling-pass usage. Fed by the session record and by the push channel's balance updates.
class BalanceVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double balance READ balance NOTIFY changed)
    Q_PROPERTY(QString currency READ currency NOTIFY changed)
    Q_PROPERTY(QString formatted READ formatted NOTIFY changed)
    Q_PROPERTY(ColorStatus colorStatus READ colorStatus NOTIFY changed)
    Q_PROPERTY(bool pass READ pass NOTIFY changed)
    Q_PROPERTY(int minUsed READ minUsed NOTIFY changed)
    Q_PROPERTY(int maxUsed READ maxUsed NOTIFY changed)

public:
    enum ColorStatus { Green = 0, Orange = 1, Red = 2 };
    Q_ENUM(ColorStatus)

    BalanceVM(App* app, QObject* parent);
    ~BalanceVM() override;

    double balance() const { return m_balance; }
    QString currency() const { return m_currency; }
    QString formatted() const;
    ColorStatus colorStatus() const { return m_colorStatus; }
    bool pass() const { return m_pass; }
    int minUsed() const { return m_minUsed; }
    int maxUsed() const { return m_maxUsed; }

    // The display text of an amount in a currency, with the number written in `locale`.
    static QString format(double balance, const QString& currency, const QLocale& locale);
    // The colour class: pass usage first, then the amount.
    static ColorStatus colorFor(double balance, bool pass, int minUsed);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onSocketBalanceUpdated(double balance, const QString& currency, bool pass, int minUsed,
                                int maxUsed);

private:
    void endSession();
    void syncFromSession();

    App* app;
    double m_balance = 0;
    QString m_currency;
    bool m_pass = false;
    int m_minUsed = 0;
    int m_maxUsed = 0;
    ColorStatus m_colorStatus = Green;
};

} // namespace ztl
