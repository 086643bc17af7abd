#pragma once

#include <QMainWindow>

namespace tq {

// A document window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace tq
