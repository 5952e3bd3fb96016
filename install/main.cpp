#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QDialog wizard;
  wizard.setWindowTitle(QStringLiteral("Acrefield Manager Setup"));
  return wizard.exec() >= 0 ? 0 : 1;
}
