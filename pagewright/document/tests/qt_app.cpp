// One QGuiApplication for the whole test run (fonts, image plugins): the
// report document and its objects need no widget.
#include "qt_app_environment.h"

#include <QGuiApplication>

namespace {

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<QGuiApplication>);

} // namespace
