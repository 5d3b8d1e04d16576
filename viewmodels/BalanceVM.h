#pragma once
#include "viewmodels/SessionValue.h"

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

    double balance() const { return m_account->balance; }
    QString currency() const { return m_account->currency; }
    QString formatted() const;
    ColorStatus colorStatus() const { return m_account->colorStatus; }
    bool pass() const { return m_account->pass; }
    int minUsed() const { return m_account->minUsed; }
    int maxUsed() const { return m_account->maxUsed; }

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
    // All the view model holds of the signed-in account: the session's end replaces it whole.
    struct AccountState
    {
        double balance = 0;
        QString currency;
        bool pass = false;
        int minUsed = 0;
        int maxUsed = 0;
        ColorStatus colorStatus = Green;

        bool operator==(const AccountState& other) const = default;
    };

    void syncFromSession();

    App* app;
    SessionValue<AccountState> m_account;
};

} // namespace ztl
