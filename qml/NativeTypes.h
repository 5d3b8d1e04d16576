#pragma once

// The native types the documents name: each is registered with the module "Zentaloop" under its
// class name, as a type QML cannot create (the composition root makes them and hands them out
// through "App"), so a document compares an enumeration by name (AuthVM.Registering) and qmllint
// knows every name. The registration is generated from these declarations at build time and
// runs when a document first imports the module.

#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/I18nController.h"
#include "app/NetworkStatus.h"
#include "app/SettingsFile.h"
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"
#include "viewmodels/AirtimeVM.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/BalanceVM.h"
#include "viewmodels/BuyCreditVM.h"
#include "viewmodels/CallVM.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/HistoryVM.h"
#include "viewmodels/LoyaltyVM.h"
#include "viewmodels/PasswordResetVM.h"
#include "viewmodels/PriceVM.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/SettingsVM.h"
#include "viewmodels/SignUpVM.h"
#include "viewmodels/SmsVM.h"
#include "viewmodels/SupportController.h"
#include "viewmodels/UnconfirmedPurchases.h"

#include <QtQml/qqmlregistration.h>

#define ZTL_QML_NATIVE_TYPE(Class)                                                                 \
    struct Class##QmlType                                                                          \
    {                                                                                              \
        Q_GADGET                                                                                   \
        QML_FOREIGN(ztl::Class)                                                                    \
        QML_NAMED_ELEMENT(Class)                                                                   \
        QML_UNCREATABLE("reached through App")                                                     \
    };

namespace ztl::qmltypes {
ZTL_QML_NATIVE_TYPE(AirtimeVM)
ZTL_QML_NATIVE_TYPE(AuthVM)
ZTL_QML_NATIVE_TYPE(BalanceVM)
ZTL_QML_NATIVE_TYPE(BuyCreditVM)
ZTL_QML_NATIVE_TYPE(CallVM)
ZTL_QML_NATIVE_TYPE(ContactsModel)
ZTL_QML_NATIVE_TYPE(HistoryVM)
ZTL_QML_NATIVE_TYPE(I18nController)
ZTL_QML_NATIVE_TYPE(LoyaltyVM)
ZTL_QML_NATIVE_TYPE(NetworkStatus)
ZTL_QML_NATIVE_TYPE(PasswordResetVM)
ZTL_QML_NATIVE_TYPE(PriceVM)
ZTL_QML_NATIVE_TYPE(SessionScope)
ZTL_QML_NATIVE_TYPE(SettingsFile)
ZTL_QML_NATIVE_TYPE(SettingsVM)
ZTL_QML_NATIVE_TYPE(SignUpVM)
ZTL_QML_NATIVE_TYPE(SipAccount)
ZTL_QML_NATIVE_TYPE(SipCall)
ZTL_QML_NATIVE_TYPE(SipEndpoint)
ZTL_QML_NATIVE_TYPE(SmsVM)
ZTL_QML_NATIVE_TYPE(SocketIoClient)
ZTL_QML_NATIVE_TYPE(SupportController)
ZTL_QML_NATIVE_TYPE(UnconfirmedPurchases)
ZTL_QML_NATIVE_TYPE(ZtlApiClient)
ZTL_QML_NATIVE_TYPE(ZtlSession)
} // namespace ztl::qmltypes

namespace ztl {

// Called once by each program that loads the module: nothing else refers to the generated
// registration, so a static link would leave it out.
void keepNativeQmlTypes();

} // namespace ztl
