// The checklist of several questions ("Cargar Todos", "Descargar Todos") shows every question
// whole: each line, the module's name at its end included, fits the list's width; the list
// is no wider than the screen.

#include "data/windows/DialogosMensaje.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

using namespace peln;

TEST(ListaPreguntas, CadaPreguntaSeVeEntera)
{
    const QStringList modulos{"Parametros Generales", "Planta Externa (Bucles Prim)",
        "Conmutación (Relación Entre Centrales)", "Tráfico (Enrutamiento)", "Algoritmos"};
    QStringList preguntas;
    for (const QString& m : modulos)
        preguntas << QStringLiteral("Desea Realizar el Cargue para el Modulo de ") + m
                + QStringLiteral(".?\r\nEscenario de prueba con un nombre largo(12).");
    DialogosMensaje d;
    QStringList cortadas;
    int ancho = 0, disponible = 0;
    QTimer::singleShot(0, [&] {
        QWidget* dialogo = QApplication::activeModalWidget();
        ASSERT_NE(dialogo, nullptr);
        auto* lista = dialogo->findChild<QListWidget*>(QStringLiteral("lstPreguntas"));
        ASSERT_NE(lista, nullptr);
        const QFontMetrics letra(lista->font());
        const int indicador = lista->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, lista);
        ancho = dialogo->frameGeometry().width();
        disponible = dialogo->screen()->availableGeometry().width();
        for (int i = 0; i < lista->count(); ++i) {
            const QRect fila = lista->visualItemRect(lista->item(i));
            for (const QString& linea : lista->item(i)->text().split(u'\n'))
                if (letra.horizontalAdvance(linea) + indicador > fila.width()
                    || !lista->viewport()->rect().contains(fila))
                    cortadas << linea;
        }
        dialogo->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const std::vector<bool> respuestas = d.PreguntarVarias(
        QStringLiteral("Marque los Cargues que desea Realizar."), preguntas, QStringLiteral("Cargar Todos"));
    EXPECT_EQ(respuestas, std::vector<bool>(preguntas.size(), true));
    EXPECT_TRUE(cortadas.isEmpty()) << cortadas.join(u'\n').toStdString();
    EXPECT_LE(ancho, disponible);
}
