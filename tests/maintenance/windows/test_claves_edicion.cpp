// A record's key is written only when the record is created. In "Algoritmos", "Versiones",
// "Proyectos" and "Escenarios", opened on their record and edited, no route writes another key
// into it: a key typed or pasted into the key control is refused by every way out of the edit
// (Guardar, Ctrl+S, Alt+arrows, the close question) while it names another record, and the key
// control's search dialog asks to save or cancel first, whether or not a colleague has deleted the
// row it would choose. Date fields keep no prefix of the text typed: every way out stores what
// "Guardar" stores, or refuses with its message and keeps the edit open. Driven with keys and the
// mouse, on both engines; stored values are read from the database.

#include "test_escenarios_fixtura.h"

#include "data/Conexion.h"
#include "data/Regional.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "maintenance/windows/TfrmAlgoritmos.h"
#include "maintenance/windows/TfrmVersiones.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <functional>

using namespace peln;
using namespace peln::prueba;

namespace {

// A click as the user gives it: the widget takes the focus from the mouse.
void Clic(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QApplication::processEvents();
}

// Typed into a field over what it shows.
void Sobrescribir(QWidget* campo, const char* texto)
{
    Clic(campo);
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(campo, QString::fromUtf8(texto));
}

// Algorithms 10 and 21 of scenario 4/1.
struct EntornoClaves : EntornoEscenarios {
    EntornoClaves()
    {
        sql("INSERT INTO Algoritmos (IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion, Algoritmo) VALUES "
            "(1, 4, 1, '10', 'Pares', 'begin end;'), (1, 4, 1, '21', 'Secundaria', 'begin end;')");
        if (!db.qryVersiones.Active())
            db.qryVersiones.Open();
        db.qryVersiones.First();
    }
    // The keys stored, in order, one text.
    QString claves(const char* consulta)
    {
        QStringList r;
        Consulta q(bd.con());
        q.Add(QString::fromUtf8(consulta));
        q.Open();
        while (q.Next())
            r << q.Value(0).toString().trimmed();
        return r.join(u',');
    }
    // A colleague's program on the same database runs the statements.
    void colega(const QStringList& sentencias)
    {
        Conexion otra;
        otra.Abrir(bd.cadena());
        for (const QString& s : sentencias)
            Consulta::Ejecutar(otra, s);
    }
    void limpiar()
    {
        for (QStringList* l : {&ui.preguntas, &ui.errores, &ui.avisos, &ui.mensajes})
            l->clear();
    }
};

// One window opened on its record, as the user has it in front of him.
struct Abierta {
    QPointer<VentanaMdi> w;
    DataSet* ds = nullptr;
    BusquedaDialogoDatos* clave = nullptr;
    EditDatos* nombre = nullptr; // the field edited
    QAbstractButton* editar = nullptr;
    QAbstractButton* guardar = nullptr;
    ~Abierta() { delete w.data(); }
};

struct Ventana {
    const char* nombre;
    std::function<void(EntornoClaves&, Abierta&)> abrir;
    const char* registro; // the key of the record opened
    const char* otra; // another record's key: typed, pasted or chosen
    QStringList borrarOtra; // the colleague's delete of that record
    const char* claves; // the stored keys
    const char* nombreGuardado; // the edited field of the record opened, as stored
    const char* original; // that field before the edit
    const char* entidad; // as the questions name the record: entity and key
    const char* restaurar; // the edited field stored as before, for the next case
};

template <class T> void Poner(Abierta& a, T* w, DataSet* ds, EditDatos* nombre)
{
    a.w = w;
    a.ds = ds;
    a.clave = w->dbeId;
    a.nombre = nombre;
    a.editar = w->bbEdit;
    a.guardar = w->bbSave;
}

const Ventana kVentanas[] = {
    {"Algoritmos",
        [](EntornoClaves& e, Abierta& a) {
            e.db.qryProyectos.Locate("IdProyecto", 4);
            e.modulo.LoadEscenarios();
            e.db.qryEscenarios.Locate("IdEscenario", 1);
            auto* w = new TfrmAlgoritmos(e.kit, TfrmAlgoritmos::Lista::Escenario);
            Mostrar(*w);
            Poner(a, w, &w->qryAlgoritmos, w->dbeDescripcion);
        },
        "10", "21", {"DELETE FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = 1 AND IdAlgoritmo = '21'"},
        "SELECT IdAlgoritmo FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = 1 ORDER BY IdAlgoritmo",
        "SELECT Descripcion FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = 1 AND IdAlgoritmo = '10'", "Pares",
        "Algoritmo 10",
        "UPDATE Algoritmos SET Descripcion = 'Pares' WHERE IdProyecto = 4 AND IdEscenario = 1 AND IdAlgoritmo = '10'"},
    {"Versiones",
        [](EntornoClaves& e, Abierta& a) {
            e.db.qryVersiones.Locate("IdVersion", 1);
            auto* w = new TfrmVersiones(e.kit);
            Mostrar(*w);
            w->pcVersiones->setCurrentWidget(w->tsManejar);
            Poner(a, w, &e.db.qryVersiones, w->dbeNombre);
        },
        "1", "2", {"DELETE FROM Versiones WHERE IdVersion = 2"}, "SELECT IdVersion FROM Versiones ORDER BY IdVersion",
        "SELECT Nombre FROM Versiones WHERE IdVersion = 1", "V1", "Version 1",
        "UPDATE Versiones SET Nombre = 'V1' WHERE IdVersion = 1"},
    {"Proyectos",
        [](EntornoClaves& e, Abierta& a) {
            e.db.qryProyectos.Locate("IdProyecto", 4);
            e.modulo.LoadEscenarios();
            auto* w = new TfrmProyectos(e.kit, e.enlaces());
            Mostrar(*w);
            Poner(a, w, &e.db.qryProyectos, w->dbeNombre);
        },
        "4", "5", {"DELETE FROM Proyectos WHERE IdProyecto = 5"},
        "SELECT IdProyecto FROM Proyectos ORDER BY IdProyecto", "SELECT Nombre FROM Proyectos WHERE IdProyecto = 4",
        "Con escenarios", "Proyecto 4", "UPDATE Proyectos SET Nombre = 'Con escenarios' WHERE IdProyecto = 4"},
    {"Escenarios",
        [](EntornoClaves& e, Abierta& a) {
            e.db.qryProyectos.Locate("IdProyecto", 4);
            e.modulo.LoadEscenarios();
            e.db.qryEscenarios.Locate("IdEscenario", 2);
            auto* w = new TfrmEscenarios(e.kit, e.enlaces());
            Mostrar(*w);
            Poner(a, w, &e.db.qryEscenarios, w->dbeNombre);
        },
        "2", "1",
        {"DELETE FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = 1",
            "DELETE FROM InfoINSUMOS WHERE IdProyecto = 4 AND IdEscenario = 1",
            "DELETE FROM Parametros WHERE IdProyecto = 4 AND IdEscenario = 1",
            "DELETE FROM EscenarioModulos WHERE IdProyecto = 4 AND IdEscenario = 1",
            "DELETE FROM Escenarios WHERE IdProyecto = 4 AND IdEscenario = 1"},
        "SELECT IdProyecto * 100 + IdEscenario FROM Escenarios ORDER BY IdProyecto, IdEscenario",
        "SELECT Nombre FROM Escenarios WHERE IdProyecto = 4 AND IdEscenario = 2", "Alterno", "Escenario 2",
        "UPDATE Escenarios SET Nombre = 'Alterno' WHERE IdProyecto = 4 AND IdEscenario = 2"},
};

enum class Ruta { Tecleada, Pegada, Dialogo, DialogoTrasBorrado };
enum class Salida { Guardar, CtrlS, AltDerecha, AltIzquierda, CtrlR, Cerrar };

const char* nombreRuta(Ruta r)
{
    switch (r) {
    case Ruta::Tecleada:
        return "clave tecleada";
    case Ruta::Pegada:
        return "clave pegada";
    case Ruta::Dialogo:
        return "elegida en el diálogo";
    case Ruta::DialogoTrasBorrado:
        return "elegida en el diálogo tras el borrado de un colega";
    }
    return "";
}

// Leaves the edit the way `s` says, from the field `foco` (Guardar is clicked).
void Salir(Abierta& a, QWidget* foco, Salida s)
{
    switch (s) {
    case Salida::Guardar:
        Clic(a.guardar);
        break;
    case Salida::CtrlS:
        QTest::keyClick(foco, Qt::Key_S, Qt::ControlModifier);
        break;
    case Salida::AltDerecha:
        QTest::keyClick(foco, Qt::Key_Right, Qt::AltModifier);
        break;
    case Salida::AltIzquierda:
        QTest::keyClick(foco, Qt::Key_Left, Qt::AltModifier);
        break;
    case Salida::CtrlR:
        QTest::keyClick(foco, Qt::Key_R, Qt::ControlModifier);
        break;
    case Salida::Cerrar:
        a.w->close();
        break;
    }
}

} // namespace

// Each window × each route by which another key could reach the record edited × each way out of
// the edit: the record keeps its key, no other row is renumbered, and what the user typed into the
// record is saved under its own key, or the save is refused and the edit stays open.
TEST(ClavesEnLaEdicion, UnaEdicionNuncaCambiaLaClaveDelRegistro)
{
    const Salida salidas[] = {Salida::Guardar, Salida::CtrlS, Salida::AltDerecha, Salida::Cerrar};
    for (const Ventana& v : kVentanas)
        for (const Ruta ruta : {Ruta::Tecleada, Ruta::Pegada, Ruta::Dialogo, Ruta::DialogoTrasBorrado}) {
            // One database per window and route; each case opens the window afresh on the stored record.
            EntornoClaves e;
            e.ui.porDefecto = true; // "Sí" to every question
            for (const Salida s : salidas) {
                SCOPED_TRACE(QStringLiteral("%1, %2, salida %3")
                                 .arg(QString::fromUtf8(v.nombre), QString::fromUtf8(nombreRuta(ruta)))
                                 .arg(static_cast<int>(s))
                                 .toStdString());
                e.limpiar();
                Abierta a;
                v.abrir(e, a);
                if (HasFatalFailure())
                    return;
                const QString registro = QString::fromLatin1(v.registro);
                ASSERT_EQ(a.clave->text(), registro) << "opened on its record";
                QString antes = e.claves(v.claves);
                Clic(a.editar);
                ASSERT_TRUE(a.ds->Editing());
                Sobrescribir(a.nombre, "Cambiado");
                e.limpiar();

                bool dialogoAbierto = false;
                // The other record chosen, as the user would pick it.
                a.clave->AlAbrirDialogo = [&dialogoAbierto, &v](DialogoBusqueda& d) {
                    dialogoAbierto = true;
                    QTest::keyClicks(d.CampoBusqueda(), QString::fromLatin1(v.otra));
                    d.accept();
                };
                switch (ruta) {
                case Ruta::Tecleada:
                    // The key filter lets no Ctrl+A through: the key is selected with Home and Shift+End.
                    Clic(a.clave);
                    QTest::keyClick(a.clave, Qt::Key_Home);
                    QTest::keyClick(a.clave, Qt::Key_End, Qt::ShiftModifier);
                    QTest::keyClicks(a.clave, QString::fromLatin1(v.otra));
                    break;
                case Ruta::Pegada:
                    QGuiApplication::clipboard()->setText(QString::fromLatin1(v.otra));
                    a.clave->setFocus();
                    a.clave->selectAll();
                    a.clave->paste();
                    break;
                case Ruta::DialogoTrasBorrado:
                    e.colega(v.borrarOtra);
                    antes = e.claves(v.claves);
                    [[fallthrough]];
                case Ruta::Dialogo:
                    a.clave->setFocus();
                    QTest::keyClick(a.clave, Qt::Key_Down, Qt::AltModifier);
                    EXPECT_FALSE(dialogoAbierto) << "no search while the record is edited";
                    EXPECT_EQ(e.ui.avisos,
                        QStringList{QStringLiteral("Debe guardar o cancelar los cambios de %1 - Cambiado antes de "
                                                   "buscar otro registro.")
                                        .arg(QString::fromLatin1(v.entidad))});
                    e.limpiar();
                    break;
                }
                const int iClave = a.ds->IndiceCampo(a.clave->Origen().campoClave);
                EXPECT_EQ(valores::ComoTexto(a.ds->Valor(iClave)).trimmed(), registro)
                    << "the record edited keeps its key";

                // Where the key control still names the record edited, it is saved; where it names
                // another, every way out refuses, asks nothing, and the edit stays.
                const bool otraEnPantalla = a.clave->text().trimmed() != registro;
                Salir(a, a.nombre, s);
                EXPECT_EQ(e.claves(v.claves), antes) << "no row renumbered";
                EXPECT_EQ(e.ui.errores, QStringList()) << e.ui.errores.join(u'|').toStdString();
                const QString nombreRegistro = QString::fromLatin1(v.entidad) + QStringLiteral(" - Cambiado");
                if (otraEnPantalla) {
                    EXPECT_EQ(e.ui.avisos,
                        QStringList{QStringLiteral("La clave \"%1\" no es la del registro que se está editando (%2). "
                                                   "No se grabó: escriba de nuevo esa clave, o cancele la edición.")
                                        .arg(QString::fromLatin1(v.otra), registro)});
                    EXPECT_EQ(e.ui.preguntas, QStringList());
                    EXPECT_TRUE(a.ds->Editing()) << "the edit stays with what was typed";
                    EXPECT_TRUE(a.w && a.w->isVisible());
                    EXPECT_EQ(Consulta::Valor(e.bd.con(), QString::fromLatin1(v.nombreGuardado)).toString(),
                        QString::fromUtf8(v.original));
                    // The key typed again, the record is saved under it.
                    a.clave->setText(registro);
                    Clic(a.guardar);
                } else {
                    QStringList preguntas;
                    if (s == Salida::Cerrar)
                        preguntas << QStringLiteral("Desea guardar antes de Salir.?\n") + nombreRegistro;
                    else if (s == Salida::AltDerecha)
                        preguntas << QStringLiteral("¿Desea guardar los cambios de %1?").arg(nombreRegistro);
                    EXPECT_EQ(e.ui.preguntas, preguntas) << e.ui.preguntas.join(u'|').toStdString();
                }
                EXPECT_EQ(Consulta::Valor(e.bd.con(), QString::fromLatin1(v.nombreGuardado)).toString(),
                    QStringLiteral("Cambiado"));
                EXPECT_EQ(e.claves(v.claves), antes) << "no row renumbered";
                EXPECT_FALSE(a.ds->Editing());
                if (a.ds->Editing())
                    a.ds->Cancel();
                e.sql(v.restaurar);
                if (a.ds->Active())
                    a.ds->Refresh();
            }
        }
}

namespace {

struct CampoFecha {
    const char* nombre;
    std::function<SelectorFecha*(EntornoClaves&, Abierta&)> abrir;
    const char* consulta; // the stored date
    QDate original;
    const char* registro; // as the move and re-read question names it
    const char* restaurar; // the original date stored again (bound as :f), for the next case
};

const CampoFecha kFechas[] = {
    {"Vigencia Desde",
        [](EntornoClaves& e, Abierta& a) {
            kVentanas[1].abrir(e, a);
            return static_cast<TfrmVersiones*>(a.w.data())->dbpdVigenciaDesde;
        },
        "SELECT VigenciaDesde FROM Versiones WHERE IdVersion = 1", QDate(2024, 1, 1), "Version 1 - V1",
        "UPDATE Versiones SET VigenciaDesde = :f WHERE IdVersion = 1"},
    {"Vigencia Hasta",
        [](EntornoClaves& e, Abierta& a) {
            kVentanas[1].abrir(e, a);
            return static_cast<TfrmVersiones*>(a.w.data())->dbpdVigenciaHasta;
        },
        "SELECT VigenciaHasta FROM Versiones WHERE IdVersion = 1", QDate(2024, 12, 31), "Version 1 - V1",
        "UPDATE Versiones SET VigenciaHasta = :f WHERE IdVersion = 1"},
    {"Fecha del proyecto",
        [](EntornoClaves& e, Abierta& a) {
            kVentanas[2].abrir(e, a);
            return static_cast<TfrmProyectos*>(a.w.data())->dbpdFecha;
        },
        "SELECT Fecha FROM Proyectos WHERE IdProyecto = 4", QDate(2024, 1, 2), "Proyecto 4 - Con escenarios",
        "UPDATE Proyectos SET Fecha = :f WHERE IdProyecto = 4"},
};

QDate Guardada(EntornoClaves& e, const char* consulta)
{
    return valores::ComoFecha(Consulta::Valor(e.bd.con(), QString::fromLatin1(consulta)));
}

} // namespace

// Each date field × a text that only begins as a date ("15/12/202" read as 15/12/20 on the way),
// one that goes on past a date ("15/12/20266"), and a valid date × each way out of the edit: the
// valid date is stored; the others are refused with the field's message, the stored date stays and
// the edit stays open. Only "Guardar" by the mouse leaves the field first, which refuses the text and
// gives the field its stored date back before the save.
TEST(ClavesEnLaEdicion, CadaSalidaGuardaDeUnaFechaLoQueGuardarGuardaria)
{
    const char* const textos[] = {"15/12/202", "15/12/20266", "15/06/2024"};
    const Salida salidas[]
        = {Salida::Guardar, Salida::CtrlS, Salida::AltDerecha, Salida::AltIzquierda, Salida::CtrlR, Salida::Cerrar};
    for (const CampoFecha& c : kFechas) {
        // One database per field; each case opens the window afresh on the stored date.
        EntornoClaves e;
        e.ui.porDefecto = true;
        for (const char* texto : textos)
            for (const Salida s : salidas) {
                SCOPED_TRACE(QStringLiteral("%1, \"%2\", salida %3")
                                 .arg(QString::fromUtf8(c.nombre), QString::fromLatin1(texto))
                                 .arg(static_cast<int>(s))
                                 .toStdString());
                e.limpiar();
                Abierta a;
                SelectorFecha* f = c.abrir(e, a);
                if (HasFatalFailure())
                    return;
                Clic(a.editar);
                ASSERT_TRUE(a.ds->Editing());
                e.limpiar();
                Sobrescribir(f, texto);
                const QDate valida = LeerFecha(QString::fromLatin1(texto));
                EXPECT_EQ(valores::ComoFecha(a.ds->Valor(a.ds->IndiceCampo(f->DataField()))),
                    valida.isValid() ? valida : c.original)
                    << "the record never holds a prefix of the text";
                Salir(a, f, s);

                QStringList preguntas;
                if (s == Salida::Cerrar)
                    preguntas << QStringLiteral("Desea guardar antes de Salir.?\n") + QString::fromUtf8(c.registro);
                else if (s != Salida::Guardar && s != Salida::CtrlS && valida.isValid())
                    // A move or a re-read runs the checks first: a text refused is told, nothing asked.
                    preguntas << QStringLiteral("¿Desea guardar los cambios de %1?").arg(QString::fromUtf8(c.registro));
                EXPECT_EQ(e.ui.preguntas, preguntas) << e.ui.preguntas.join(u'|').toStdString();
                const auto restaurar = [&] {
                    if (a.ds->Editing())
                        a.ds->Cancel();
                    Consulta::Ejecutar(
                        e.bd.con(), QString::fromLatin1(c.restaurar), {{QStringLiteral("f"), c.original}});
                    if (a.ds->Active())
                        a.ds->Refresh();
                };
                if (valida.isValid()) {
                    EXPECT_EQ(e.ui.errores, QStringList()) << e.ui.errores.join(u'|').toStdString();
                    EXPECT_EQ(Guardada(e, c.consulta), valida);
                    EXPECT_FALSE(a.ds->Editing());
                    restaurar();
                    continue;
                }
                EXPECT_EQ(e.ui.errores,
                    QStringList{QStringLiteral("\"%1\" no es una fecha válida. Escríbala como día/mes/año, por ejemplo "
                                               "15/dic/2026 o 15/12/2026.")
                                    .arg(QString::fromLatin1(texto))})
                    << e.ui.errores.join(u'|').toStdString();
                EXPECT_EQ(Guardada(e, c.consulta), c.original) << "never the prefix that read as a date";
                if (s != Salida::Guardar) {
                    EXPECT_TRUE(a.ds->Editing()) << "a refused check keeps the edit open";
                    EXPECT_TRUE(a.w && a.w->isVisible());
                }
                // The field and the record hold the stored date again; saved, nothing of the text is stored.
                EXPECT_EQ(f->date(), c.original);
                if (a.ds->Editing())
                    Clic(a.guardar);
                EXPECT_EQ(Guardada(e, c.consulta), c.original);
                restaurar();
            }
    }
}
