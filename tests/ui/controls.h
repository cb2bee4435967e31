// What the window tests share: a control found by its object name (a
// missing one stops the test program with its name).
#pragma once

#include <QWidget>

template<typename T>
T *control(QWidget *window, const char *objectName)
{
    T *c = window->findChild<T *>(QString::fromLatin1(objectName));
    if (!c)
        qFatal("no control %s", objectName);
    return c;
}
