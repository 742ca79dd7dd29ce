#pragma once

#include "forms/GuardedApplication.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN and QTEST_GUILESS_MAIN under an application that aborts with a message when an
// exception reaches one of Qt's frames, where QtTest would only see a crash or nothing at all.
#define GLIMMERWICK_TEST_MAIN_WITH(Application, TestObject)                                        \
    int main(int argc, char* argv[])                                                                \
    {                                                                                               \
        QTest::Internal::callInitMain<TestObject>();                                                \
        Glimmerwick::GuardedApplication<Application> app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                    \
        TestObject tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }

#define GLIMMERWICK_TEST_MAIN(TestObject) GLIMMERWICK_TEST_MAIN_WITH(QApplication, TestObject)
#define GLIMMERWICK_TEST_GUILESS_MAIN(TestObject) GLIMMERWICK_TEST_MAIN_WITH(QCoreApplication, TestObject)
