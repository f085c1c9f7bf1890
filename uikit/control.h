#pragma once
// How tests, the tour and the benchmarks reach a window's controls: by the designer
// name each control carries as its objectName. The windows keep their controls
// private; this one accessor serves all three.

#include <QByteArray>
#include <QWidget>

#include <stdexcept>

namespace uikit {

template<class T = QWidget>
T *control(const QWidget *window, const char *designerName)
{
    const QList<T *> found = window->findChildren<T *>(QLatin1String(designerName));
    if (found.size() != 1)
        throw std::logic_error(QByteArray("no single control named ").append(designerName).constData());
    return found.front();
}

}  // namespace uikit
