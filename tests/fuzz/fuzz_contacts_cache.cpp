// Fuzz target for the contacts cache file: any bytes as "contacts-cache.json", read by a fresh
// model as at start-up (what is damaged goes through the recovery of whatever can be read).
// Every number read also goes through the dialling-prefix lookup and the caller-name lookup,
// and the filter runs over the list.
#include "api/DialPrefixTable.h"
#include "viewmodels/ContactsModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString cachePath;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    // The cache lives in a data folder of its own, never the user's.
    static QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("ZentaloopFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("contacts-cache"));
    cachePath = ztl::ContactsModel::cacheFilePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QRegularExpression lookupKey(QStringLiteral("^[0-9]{1,4}\\+[A-Z]{2}$"));
    {
        QFile file(cachePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    ztl::ContactsModel model;
    while (model.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int rows = model.rowCount();
    const QList<int> roles = model.roleNames().keys();
    QStringList numbers;
    for (int row = 0; row < rows; ++row) {
        for (int role : roles)
            model.data(model.index(row), role);
        const QVariantMap contact = model.contactAt(row);
        if (contact.isEmpty())
            std::abort();
        // Every row is somebody: a name or a number to show and to read out.
        const QStringList phones = contact.value(QStringLiteral("phones")).toStringList();
        if (contact.value(QStringLiteral("name")).toString().isEmpty()
            && phones.join(QString()).isEmpty())
            std::abort();
        numbers << phones;
    }
    for (const QString& number : std::as_const(numbers)) {
        const QString key = ztl::countryForNumber(number);
        if (!key.isEmpty() && !lookupKey.match(key).hasMatch())
            std::abort();
        model.displayNameFor(number);
    }
    model.setFilterText(numbers.value(0));
    if (model.count() > rows)
        std::abort();
    // A damaged cache is set aside under a name of its own; one run leaves thousands.
    QDir folder = QFileInfo(cachePath).dir();
    for (const QString& kept : folder.entryList({QStringLiteral("contacts-cache.damaged-*")}))
        folder.remove(kept);
    return 0;
}
