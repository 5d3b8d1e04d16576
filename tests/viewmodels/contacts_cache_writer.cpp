// Adds one large contact to the contacts cache of the given organisation and application and
// prints the outcome: "saved" or "failed", the model's lastError, and its row count.
#include "viewmodels/ContactsModel.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QCoreApplication::setOrganizationName(QString::fromLocal8Bit(argv[1]));
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[2]));

    ztl::ContactsModel model;
    const bool saved = model.addContact(QString(64 * 1024, u'x'), {QStringLiteral("+15550100")},
                                        QString());
    QTextStream(stdout) << (saved ? "saved" : "failed") << '\n'
                        << model.lastError() << '\n'
                        << model.count() << '\n';
    return 0;
}
