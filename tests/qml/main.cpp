// Window tests: one harness runs the Qt Quick Test files of this folder.
//
// - Each tst_<name>.qml here is its own ctest entry "qml_<name>" (found by CMake; nothing to
//   list), run in a private home with an isolated settings store, offscreen, in parallel.
// - The engine gets a context property "App". By default it is the fake of FakeApp.qml:
//   writable QtObjects with the members the components read; a test sets what it needs
//   (App.session.email = "…") or hands in a fake view model of its own (App.sms = fakeSms)
//   before creating the item under test. A test file whose top holds the line
//       // harness: real-app
//   gets the real ztl::App instead, whose view models talk to the shared service double
//   (ctest fixture service_double); with
//       // harness: sip-rig
//   it runs inside the network namespace of the SIP rig and the double (fixture auth_env).
// - The context property "Harness" (QmlTestSetup) offers screenshot(itemOrWindow, name), which
//   writes <build>/screenshots/<test>-<name>-<dark|light>-<language>.png from a fresh frame,
//   waitForFrame(item) (a frame with the current layouts; waitForRendering would sit out its
//   whole timeout when nothing changed), setLanguage(code),
//   realApp, storedValue/setStoredValue/removeStoredValue on the settings store,
//   accessible(item) (what a screen reader is told of it, whether it shows included; the
//   program's own accessibility layer is installed) and listenForAnnouncements/announcements/
//   stopListening (the alerts said while listening),
//   libraryLoaded(fileName) on the shared objects of the process, and, for the real App,
//   createAccount/serviceAccount/forceReply/pushEvent/requestedScripts on the shared service
//   double.
// - Components come from "import Zentaloop"; items are found by objectName.
// Run one file by hand: build/tests/qml/ztl_qmltest -input tests/qml/tst_theme.qml
#include "tests/qml/QmlTestSetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(zentaloop, QmlTestSetup)
