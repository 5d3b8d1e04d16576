# The documents of the QML module "Zentaloop". Their resource paths are relative to the
# module folder (:/qt/qml/Zentaloop/Main.qml, components/…, pages/…), not to the source tree.
set(ZTL_QML_FILES
  qml/Main.qml
  qml/Theme.qml
  qml/components/AccountText.qml
  qml/components/AlertDialog.qml
  qml/components/Announcement.qml
  qml/components/AppIcon.qml
  qml/components/AppShell.qml
  qml/components/ClosesAtSignOut.qml
  qml/components/OpensOutsideACall.qml
  qml/components/ConfirmDialog.qml
  qml/components/ContactActionsPopup.qml
  qml/components/ContactFormDialog.qml
  qml/components/FocusInView.qml
  qml/components/FocusMark.qml
  qml/components/FormButton.qml
  qml/components/FormError.qml
  qml/components/IconToolButton.qml
  qml/components/KeyboardListView.qml
  qml/components/LayerLoader.qml
  qml/components/LinkLabel.qml
  qml/components/OfflineBanner.qml
  qml/components/OnboardingRecord.qml
  qml/components/PasswordField.qml
  qml/components/PrimaryButton.qml
  qml/components/SecondaryButton.qml
  qml/components/Section.qml
  qml/components/ServerPopup.qml
  qml/components/SideRail.qml
  qml/components/ThemedComboBox.qml
  qml/components/ThemedScrollBar.qml
  qml/components/TopBar.qml
  qml/components/UnderlineTabButton.qml
  qml/components/VCardFileDialog.qml
  qml/components/VCardPicker.qml
  qml/components/WindowLayers.qml
  qml/pages/AirtimePage.qml
  qml/pages/BuyCreditPage.qml
  qml/pages/CallPage.qml
  qml/pages/ContactsPage.qml
  qml/pages/DialerPage.qml
  qml/pages/HistoryPage.qml
  qml/pages/LoginPage.qml
  qml/pages/LoyaltyPage.qml
  qml/pages/OnboardingPage.qml
  qml/pages/RegisterPage.qml
  qml/pages/SettingsPage.qml
  qml/pages/SmsPage.qml
)
# Each subfolder's one-line qmldir names the module's resource folder as the place its
# documents are preferred from; the documents reach the module's other types by importing it.
# The logo ships at the sizes the documents draw it, and at twice those for high-density
# screens (Qt picks the "@2x" file itself); scripts/logo-sizes.sh makes them from the artwork
# qml/images/zentaloop-logo.png, which is not shipped.
set(ZTL_QML_RESOURCES
  qml/components/qmldir
  qml/pages/qmldir
  qml/images/zentaloop-logo-28.png
  qml/images/zentaloop-logo-28@2x.png
  qml/images/zentaloop-logo-32.png
  qml/images/zentaloop-logo-32@2x.png
  qml/images/zentaloop-logo-48.png
  qml/images/zentaloop-logo-48@2x.png
  qml/images/zentaloop-logo-64.png
  qml/images/zentaloop-logo-64@2x.png
  qml/images/zentaloop-logo-96.png
  qml/images/zentaloop-logo-96@2x.png
)
set_source_files_properties(qml/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
foreach(file IN LISTS ZTL_QML_FILES ZTL_QML_RESOURCES)
  string(REGEX REPLACE "^qml/" "" alias "${file}")
  set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${alias}")
endforeach()
