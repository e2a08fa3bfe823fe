// The kit's routines and data-aware widgets, one by one.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/DialogosMensaje.h"
#include "data/windows/Navegador.h"
#include "data/windows/Numerico.h"
#include "data/windows/Teclas.h"
#include "data/windows/UntUtilities.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;
using peln::prueba::InteraccionGuionada;

namespace {

// Fixture on the test modules: they provide bd, db, modulo and ui. SetUp adds two versions, V1
// (Estado 1) and V2 (Estado 0), sets the user to "ana" and opens qryVersiones. The tests below
// expect V1 to be the current record after the open.
struct Kit : ::testing::Test, peln::prueba::ModulosPrueba {
    UntUtilities kit{modulo};

    void SetUp() override
    {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta, Estado) VALUES "
                           "(1, 'V1', '2024-01-01', '2024-12-31', 1), (2, 'V2', '2025-01-01', '2025-12-31', 0)"));
        modulo.UsuarioActual = QStringLiteral("ana");
        db.qryVersiones.Open();
    }
    // The data source the module registers as "DSVersiones", over qryVersiones.
    DataSource* versiones() { return modulo.DS(QStringLiteral("DSVersiones")); }
};

} // namespace

TEST(Teclas, CodigosYCaracteresDelProtocolo)
{
    // Each case gives a Qt key with its modifiers, the protocol code expected and the character
    // that code reads as. Keypad digits give 96 plus the digit: keypad 5 is 101, which reads as
    // 'E'. F1 to F4 give 112 to 115 ('P' to 'S'), and keypad period gives 110 ('N').
    const struct {
        int tecla;
        Qt::KeyboardModifiers mods;
        int codigo;
        char caracter;
    } casos[] = {
        {Qt::Key_Tab, Qt::NoModifier, 9, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9, 9},
        {Qt::Key_Return, Qt::NoModifier, 13, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27, 27},
        {Qt::Key_Left, Qt::KeypadModifier, 37, 37},
        {Qt::Key_Right, Qt::NoModifier, 39, 39},
        {Qt::Key_Delete, Qt::KeypadModifier, 46, 46},
        {Qt::Key_E, Qt::NoModifier, 69, 'E'},
        {Qt::Key_5, Qt::KeypadModifier, 101, 'E'},
        {Qt::Key_9, Qt::KeypadModifier, 105, 'I'},
        {Qt::Key_5, Qt::NoModifier, 53, '5'},
        {Qt::Key_F3, Qt::NoModifier, 114, 'R'},
        {Qt::Key_F4, Qt::NoModifier, 115, 'S'},
        {Qt::Key_F1, Qt::NoModifier, 112, 'P'},
        {Qt::Key_Period, Qt::KeypadModifier, 110, 'N'},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecla);
        const int codigo = teclas::Codigo(c.tecla, c.mods);
        EXPECT_EQ(codigo, c.codigo);
        EXPECT_EQ(teclas::Caracter(codigo), QChar(c.caracter));
    }
    // Estado drops the keypad flag and keeps Control.
    EXPECT_EQ(teclas::Estado(Qt::ControlModifier | Qt::KeypadModifier), Qt::ControlModifier);
    // Ctrl+F4 and Ctrl+Shift+Tab belong to the protocol; Ctrl+Shift+83 and a plain Left arrow do
    // not.
    EXPECT_TRUE(teclas::DelProtocolo(115, Qt::ControlModifier)) << "Ctrl+F4 saves";
    EXPECT_FALSE(teclas::DelProtocolo(83, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(teclas::DelProtocolo(9, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(teclas::DelProtocolo(37, Qt::NoModifier));
}

TEST(Rutinas, SoloDigitosDejaPasarDigitosBorradoEnterYEsc)
{
    // SoloDigitos clears the key to QChar(0) unless it is an ASCII digit, backspace (8), Enter
    // (13) or Esc (27). A non-ASCII digit is cleared as well.
    const struct {
        char16_t tecla;
        bool pasa;
    } casos[] = {{u'7', true}, {u'0', true}, {8, true}, {13, true}, {27, true}, {u'a', false}, {u'-', false},
        {u',', false}, {u' ', false}, {u'٣', false}};
    for (const auto& c : casos) {
        QChar k(c.tecla);
        SoloDigitos(k);
        EXPECT_EQ(k, c.pasa ? QChar(c.tecla) : QChar(0)) << int(c.tecla);
    }
    // The filter placed on a line edit drops the rejected keys as they are typed: "1a2-3" leaves
    // "123".
    QLineEdit e;
    AplicarSoloDigitos(&e);
    QTest::keyClicks(&e, QStringLiteral("1a2-3"));
    EXPECT_EQ(e.text(), QStringLiteral("123"));
}

TEST(Rutinas, NumerosConElSeparadorDelPrograma)
{
    // The cases below assume a comma as the decimal separator.
    ASSERT_EQ(SeparadorDecimal(), QChar(u','));
    // EsNumero accepts a sign, surrounding spaces, the decimal comma and an exponent, and rejects
    // a dot or thousands grouping. TextoValorAbsoluto drops the sign and normalizes: " 0,40 "
    // gives "0,4", ",5" gives "0,5" and "-1,5e-7" gives "1,5E-7". For text that is not a number it
    // throws ErrorUsuario.
    const struct {
        const char* texto;
        bool numero;
        const char* absoluto;
    } casos[] = {
        {"", false, nullptr},
        {"12", true, "12"},
        {"-2,5", true, "2,5"},
        {" 0,40 ", true, "0,4"},
        {"2.5", false, nullptr},
        {"1.000,5", false, nullptr},
        {"1E20", true, "1E20"},
        {"-1,5e-7", true, "1,5E-7"},
        {"abc", false, nullptr},
        {",5", true, "0,5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(EsNumero(t), c.numero);
        if (c.absoluto)
            EXPECT_EQ(TextoValorAbsoluto(t), QString::fromLatin1(c.absoluto));
        else
            EXPECT_THROW(TextoValorAbsoluto(t), ErrorUsuario);
    }
}

TEST_F(Kit, ContarRegistrosDaCeroSoloParaUnaTablaQueNoExiste)
{
    // A missing table counts as 0 rows, while a name that is not an identifier throws. The last
    // count shows Versiones still there with its 2 rows.
    EXPECT_EQ(kit.ContarRegistros(QStringLiteral("Versiones")), 2);
    EXPECT_EQ(kit.ContarRegistros(QStringLiteral("t01")), 0);
    // A name that is not an identifier never reaches the database, and is not read as 0.
    EXPECT_THROW(kit.ContarRegistros(QStringLiteral("Versiones; DROP TABLE Versiones")), ErrorUsuario);
    EXPECT_EQ(kit.ContarRegistros(QStringLiteral("Versiones")), 2);
}

// Current-scenario check with and without a scenario.
TEST_F(Kit, ExisteEscenario)
{
    // Each false answer adds this warning to ui.avisos.
    const QString texto = QStringLiteral("Debe Tener al menos un Escenario, para realizar esta operación.");
    EXPECT_FALSE(kit.ExisteEscenario()) << "closed";
    EXPECT_EQ(ui.avisos, QStringList{texto});
    modulo.LoadEscenarios();
    EXPECT_FALSE(kit.ExisteEscenario()) << "no project";
    // Project 4 belongs to "ana", and scenario 3 hangs from it. Once the projects are reopened for
    // that user and the scenarios reloaded, the check passes without a warning.
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador) VALUES "
                       "(4, '2024-01-02', 'ana', 1)"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario) VALUES (4, 3)"));
    db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
    db.qryProyectos.Open();
    modulo.LoadEscenarios();
    ui.avisos.clear();
    EXPECT_TRUE(kit.ExisteEscenario());
    EXPECT_TRUE(ui.avisos.isEmpty());
    // A scenario being inserted has no IdEscenario yet.
    db.qryEscenarios.Insert();
    EXPECT_FALSE(kit.ExisteEscenario());
    EXPECT_EQ(ui.avisos, QStringList{texto});
    EXPECT_EQ(db.qryEscenarios.State(), EstadoDataSet::Insertando) << "changes nothing";
}

TEST_F(Kit, ProyectoDeOtroUsuarioConLaClaveComoParametro)
{
    // Project 4's owner is stored as "ANA" but still counts as the user's own, so the owner
    // comparison ignores case. Project 8 belongs to "luis".
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES "
                       "(4, '2024-01-02', 'ANA', 1, 'Mío'), (8, '2024-01-02', 'luis', 1, 'Suyo')"));
    BusquedaDialogoDatos clave;
    // Only project 8 is someone else's, and that case warns once. A missing key and the injection
    // texts all give false. The final count of 2 projects shows that the key text never ran as
    // SQL.
    const struct {
        const char* texto;
        bool ajeno;
    } casos[] = {{"4", false}, {"8", true}, {"9", false}, {"8 OR 1=1", false}, {"8'; DELETE FROM Proyectos;--", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        ui.avisos.clear();
        clave.setText(QString::fromLatin1(c.texto));
        EXPECT_EQ(kit.ProyectoDeOtroUsuario(&clave), c.ajeno);
        EXPECT_EQ(ui.avisos.size(), c.ajeno ? 1 : 0);
    }
    EXPECT_EQ(kit.ContarRegistros(QStringLiteral("Proyectos")), 2);
}

TEST_F(Kit, ConfirmarAccionSegunLaPreferencia)
{
    // The preference switches become NewVersion 1, DelVersion 0 and LoadProyecto 4. Then two
    // answers are queued: yes, then no.
    modulo.AbrirPreferencias();
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("UPDATE Preferencias SET NewVersion = 1, DelVersion = 0, LoadProyecto = 4"));
    modulo.QryPreferencias.Refresh();
    ui.Responder(true);
    ui.Responder(false);
    // Switch 1 asks the user and returns the answer (1, then 0). Switch 0 and a null switch return
    // 1 without asking, and LoadProyecto returns its stored 4. That is why exactly two questions
    // are asked.
    EXPECT_EQ(kit.ConfirmarAccion(QStringLiteral("newVersion")), 1);
    EXPECT_EQ(kit.ConfirmarAccion(QStringLiteral("newVersion")), 0);
    EXPECT_EQ(kit.ConfirmarAccion(QStringLiteral("delVersion")), 1);
    EXPECT_EQ(kit.ConfirmarAccion(QStringLiteral("delProyecto")), 1) << "null switch";
    EXPECT_EQ(kit.ConfirmarAccion(QStringLiteral("LoadProyecto")), 4);
    EXPECT_EQ(ui.preguntas, QStringList(2, QStringLiteral("Desea insertar un registro?")));
}

// A panel with every kind of control, nested panels, tags and tab orders.
struct Panel {
    // raiz owns every control. anidado is a nested frame holding enAnidado and fecha. nombre,
    // clave and propia are bound to fields, and propia carries tag 99.
    QWidget raiz;
    QFrame* anidado = new QFrame(&raiz);
    EditDatos* nombre = new EditDatos(&raiz);
    BusquedaDialogoDatos* clave = new BusquedaDialogoDatos(&raiz);
    BusquedaDialogoDatos* propia = new BusquedaDialogoDatos(&raiz); // tag 99
    EditDatos* enAnidado = new EditDatos(anidado);
    SelectorFecha* fecha = new SelectorFecha(anidado);
    Navegador* navegador = new Navegador(&raiz);
    NavegadorAvanzado* avanzado = new NavegadorAvanzado(&raiz);
    // tope (tag 100) is created after the controls that get bound and before trasTope, so it marks
    // where binding stops in child order.
    EditDatos* tope = new EditDatos(&raiz); // tag 100
    EditDatos* trasTope = new EditDatos(&raiz);
    QPushButton* boton = new QPushButton(&raiz);

    Panel()
    {
        nombre->SetDataField(QStringLiteral("Nombre"));
        clave->SetDataField(QStringLiteral("IdVersion"));
        propia->SetDataField(QStringLiteral("IdVersion"));
        enAnidado->SetDataField(QStringLiteral("Descripcion"));
        fecha->SetDataField(QStringLiteral("VigenciaDesde"));
        FijarTag(clave, 2);
        FijarTag(propia, 99);
        FijarTag(tope, 100);
        FijarTag(nombre, 1);
        for (auto [w, orden] : {std::pair<QWidget*, int>{nombre, 0}, {clave, 1}, {propia, 2}, {enAnidado, 3},
                 {fecha, 4}, {boton, 5}, {tope, 6}, {trasTope, 7}})
            FijarOrden(w, orden);
        // Shown so that focus changes take effect.
        raiz.show();
    }
};

TEST_F(Kit, LigarYDesligarPorTags)
{
    Panel p;
    // Binding reaches the nested frame and both navigators. It skips tag 99, stops at tag 100 and
    // leaves trasTope after it unbound. The bound controls show the first record: "V1" and
    // 2024-01-01.
    LigarControles(&p.raiz, versiones());
    for (ControlDatos* c :
        std::initializer_list<ControlDatos*>{p.nombre, p.clave, p.enAnidado, p.fecha, p.navegador, p.avanzado})
        EXPECT_EQ(c->dataSource(), versiones()) << c->Widget()->metaObject()->className();
    EXPECT_EQ(p.propia->dataSource(), nullptr) << "tag 99 keeps its own";
    EXPECT_EQ(p.tope->dataSource(), nullptr) << "tag 100 stops";
    EXPECT_EQ(p.trasTope->dataSource(), nullptr);
    EXPECT_EQ(p.nombre->text(), QStringLiteral("V1"));
    EXPECT_EQ(p.fecha->date(), QDate(2024, 1, 1));

    // Unbinding clears every control, including the tag-99 one bound by hand, but leaves the
    // advanced navigator bound. Focus goes to the control with tag 1.
    p.propia->SetDataSource(versiones());
    DesligarControles(&p.raiz);
    for (ControlDatos* c :
        std::initializer_list<ControlDatos*>{p.nombre, p.clave, p.propia, p.enAnidado, p.fecha, p.navegador})
        EXPECT_EQ(c->dataSource(), nullptr) << c->Widget()->metaObject()->className();
    EXPECT_EQ(p.avanzado->dataSource(), versiones()) << "the advanced navigator stays bound";
    EXPECT_TRUE(p.nombre->text().isEmpty());
    EXPECT_TRUE(p.fecha->EsNula());
    EXPECT_EQ(p.raiz.focusWidget(), p.nombre) << "tag 1 takes the focus";
}

TEST_F(Kit, HabilitarYEnfocar)
{
    Panel p;
    // enGrupo sits inside a group box and enAnidado inside the nested frame, both with tag 2. The
    // button's tag 300 is outside 0 to 255.
    auto* enGrupo = new EditDatos(new QGroupBox(&p.raiz));
    FijarTag(enGrupo, 2);
    FijarTag(p.enAnidado, 2);
    FijarTag(p.boton, 300); // outside 0 to 255: never in the set
    // The set holds 2, 3 and 300 % 256 = 44, so the button's tag 300 does not match. Only direct
    // children of raiz are touched. A disabled control takes the Button colour as its base, and
    // enabling it restores Base.
    DeshabilitarPorTag(&p.raiz, {2, 3, 300 % 256});
    EXPECT_FALSE(p.clave->isEnabled());
    EXPECT_TRUE(enGrupo->isEnabled()) << "direct children only";
    EXPECT_TRUE(p.enAnidado->isEnabled());
    EXPECT_TRUE(p.boton->isEnabled());
    EXPECT_EQ(p.clave->palette().color(QPalette::Base), QApplication::palette(p.clave).color(QPalette::Button));
    HabilitarPorTag(&p.raiz, {2});
    EXPECT_TRUE(p.clave->isEnabled());
    EXPECT_EQ(p.clave->palette().color(QPalette::Base), QApplication::palette(p.clave).color(QPalette::Base));

    // EnfocarPorOrden searches nested frames too. An order that nothing has leaves the focus where
    // it is, and a disabled control is skipped.
    EnfocarPorOrden(&p.raiz, 3);
    EXPECT_EQ(p.raiz.focusWidget(), p.enAnidado) << "nested panels are searched";
    EnfocarPorOrden(&p.raiz, 5);
    EXPECT_EQ(p.raiz.focusWidget(), p.boton);
    EnfocarPorOrden(&p.raiz, 42);
    EXPECT_EQ(p.raiz.focusWidget(), p.boton) << "nothing has that order";
    p.enAnidado->setEnabled(false);
    EnfocarPorOrden(&p.raiz, 3);
    EXPECT_EQ(p.raiz.focusWidget(), p.boton) << "a disabled control is passed over";
}

TEST_F(Kit, PreguntarGuardarAlSalirRecorrePaginasYDistingueLosNavegadores)
{
    QWidget ventana;
    auto* paginas = new QTabWidget(&ventana);
    // The tab page holds the simple navigator, bound to versions. The advanced navigator sits in a
    // separate frame, bound to operators.
    auto* pagina = new QWidget;
    paginas->addTab(pagina, QStringLiteral("Datos"));
    auto* simple = new Navegador(pagina);
    auto* avanzado = new NavegadorAvanzado(new QFrame(&ventana));
    DataSet& operadores = db.qryOperadores;
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')"));
    operadores.Open();
    DataSource fuenteOperadores(&operadores);
    simple->SetDataSource(versiones());
    avanzado->SetDataSource(&fuenteOperadores);

    kit.PreguntarGuardarAlSalir(&ventana);
    EXPECT_TRUE(ui.preguntas.isEmpty()) << "nothing pending";

    // Both datasets are left in edit, and the answers are yes, then no. The simple navigator's
    // question ends in ".?" and comes first, the advanced one's ends in "?". The yes posts
    // "Cambiada" to the database, and the no leaves "Uno" and takes operators out of edit.
    db.qryVersiones.Edit();
    db.qryVersiones.FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("Cambiada"));
    operadores.Edit();
    operadores.FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("Otro"));
    ui.Responder(true);
    ui.Responder(false);
    kit.PreguntarGuardarAlSalir(&ventana);
    EXPECT_EQ(ui.preguntas,
        (QStringList{
            QStringLiteral("Desea guardar antes de Salir.?"), QStringLiteral("Desea guardar antes de Salir?")}));
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT Nombre FROM Versiones WHERE IdVersion = 1")).toString(),
        QStringLiteral("Cambiada"));
    EXPECT_EQ(
        Consulta::Valor(bd.con(), QStringLiteral("SELECT Nombre FROM Operadores")).toString(), QStringLiteral("Uno"));
    EXPECT_FALSE(operadores.Editing());
}

TEST_F(Kit, ControlesEscribenEnElRegistroSoloSiSePuedeEditar)
{
    QWidget raiz;
    // casilla and combo share Estado; memo and rico share Descripcion. etiqueta shows
    // VigenciaHasta as "31/dic/2024", and the edit's maximum length of 50 comes from the field.
    auto* casilla = new CasillaDatos(QStringLiteral("Activa"), &raiz);
    auto* nombre = new EditDatos(&raiz);
    auto* combo = new ComboDatos(&raiz);
    auto* etiqueta = new EtiquetaDatos(&raiz);
    auto* memo = new MemoDatos(&raiz);
    auto* rico = new TextoEnriquecidoDatos(&raiz);
    casilla->SetDataField(QStringLiteral("Estado"));
    nombre->SetDataField(QStringLiteral("Nombre"));
    combo->SetDataField(QStringLiteral("Estado"));
    combo->AgregarOpcion(QStringLiteral("Inactiva"), 0);
    combo->AgregarOpcion(QStringLiteral("Activa"), 1);
    etiqueta->SetDataField(QStringLiteral("VigenciaHasta"));
    memo->SetDataField(QStringLiteral("Descripcion"));
    rico->SetDataField(QStringLiteral("Descripcion"));
    LigarControles(&raiz, versiones());
    raiz.show();
    EXPECT_TRUE(casilla->isChecked());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Activa"));
    EXPECT_EQ(etiqueta->text(), QStringLiteral("31/dic/2024"));
    EXPECT_EQ(nombre->maxLength(), 50);

    // Automatic edit is off for versions: browsing, nothing the user does changes the record.
    EXPECT_TRUE(nombre->isReadOnly());
    casilla->click();
    EXPECT_TRUE(casilla->isChecked()) << "the click is undone";
    EXPECT_FALSE(db.qryVersiones.Editing());

    // Once in edit, a click writes 0 to Estado and the combo follows. Typing in the memo writes
    // Descripcion, which the rich-text control then shows. Post stores the record, and Next moves
    // every control to V2.
    db.qryVersiones.Edit();
    EXPECT_FALSE(nombre->isReadOnly());
    casilla->click();
    EXPECT_EQ(db.qryVersiones.FieldByName(QStringLiteral("Estado")).Value().toInt(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Inactiva")) << "controls of one field follow each other";
    QTest::keyClicks(memo, QStringLiteral("nota"));
    EXPECT_EQ(db.qryVersiones.FieldByName(QStringLiteral("Descripcion")).AsString(), QStringLiteral("nota"));
    EXPECT_EQ(rico->toPlainText(), QStringLiteral("nota"));
    db.qryVersiones.Post();
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT Estado FROM Versiones WHERE IdVersion = 1")).toInt(), 0);
    db.qryVersiones.Next();
    EXPECT_EQ(nombre->text(), QStringLiteral("V2"));
}

TEST_F(Kit, EditNumericoConComaDecimalYBusquedaCombo)
{
    // The stored 2.5 shows as "2,5". After select-all, typing "7a,25" drops the 'a', and the field
    // receives 7.25.
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad, z) VALUES ('05001', 'Medellín', 2.5)"));
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
    db.qryLocalidades.Open();
    db.qryOperadores.Open();
    DataSource ciudades(&db.qryLocalidades);
    EditNumerico z;
    z.SetDataField(QStringLiteral("z"));
    z.SetDataSource(&ciudades);
    EXPECT_EQ(z.text(), QStringLiteral("2,5"));
    db.qryLocalidades.Edit();
    z.selectAll();
    QTest::keyClicks(&z, QStringLiteral("7a,25"));
    EXPECT_EQ(z.text(), QStringLiteral("7,25")) << "only number text can be typed";
    EXPECT_DOUBLE_EQ(db.qryLocalidades.FieldByName(QStringLiteral("z")).AsFloat(), 7.25);

    // Project 4 uses operator 2. The lookup lists the operators by IdOperador and Nombre and shows
    // "Dos" for it.
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador) VALUES "
                       "(4, '2024-01-02', 'ana', 2)"));
    db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), QStringLiteral("ana"));
    db.qryProyectos.Open();
    DataSource proyectos(&db.qryProyectos);
    BusquedaDatos operador;
    operador.SetDataField(QStringLiteral("IdOperador"));
    operador.SetOrigen(&db.qryOperadores, QStringLiteral("IdOperador"), QStringLiteral("Nombre"));
    operador.SetDataSource(&proyectos);
    EXPECT_EQ(operador.count(), 2);
    EXPECT_EQ(operador.currentText(), QStringLiteral("Dos"));
    db.qryProyectos.Edit();
    operador.setCurrentIndex(0);
    // activated is emitted by hand because setCurrentIndex alone does not emit it. The choice
    // writes both the key (1) and DesOperador ("Uno") into the project.
    emit operador.activated(0);
    EXPECT_EQ(db.qryProyectos.FieldByName(QStringLiteral("IdOperador")).AsInteger(), 1);
    EXPECT_EQ(db.qryProyectos.FieldByName(QStringLiteral("DesOperador")).AsString(), QStringLiteral("Uno"));
}

TEST(Rutinas, CampoComoTextoYLineasDeLosMensajes)
{
    BaseDatosPrueba bd;
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Ciudades (CodCiudad, z) VALUES ('05001', 0.5)"));
    DataSet ds(bd.con(), QStringLiteral("Ciudades"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Ciudades"));
    ds.Open();
    // A null field gives empty text, a text code keeps its leading zero, and 0.5 gives "0,5". Then
    // "\r\n", "\n\r" and a lone "\r" each become "\n".
    EXPECT_EQ(CampoComoTexto(ds[QStringLiteral("NombreCiudad")]), QString());
    EXPECT_EQ(CampoComoTexto(ds[QStringLiteral("CodCiudad")]), QStringLiteral("05001"));
    EXPECT_EQ(CampoComoTexto(ds[QStringLiteral("z")]), QStringLiteral("0,5"));
    EXPECT_EQ(DialogosMensaje::TextoMostrado(QStringLiteral("a\r\nb\n\rc\rd")), QStringLiteral("a\nb\nc\nd"));
}

// Several questions in one dialog: each box is one answer, all checked at first; "Cancelar" answers No
// to every one.
TEST(DialogosMensajeVarias, CadaCasillaEsUnaRespuesta)
{
    DialogosMensaje d;
    const QStringList preguntas{"Uno.?\r\nBase(4).", "Dos.?", "Tres.?"};
    struct {
        bool aceptar;
        std::vector<bool> esperado;
    } casos[] = {{true, {true, false, true}}, {false, {false, false, false}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aceptar);
        QStringList vistos;
        QString encabezado;
        QList<bool> marcadas;
        // A zero-delay shot runs inside PreguntarVarias's modal loop. It records each item's text,
        // whether the item starts checked, and the header with its line breaks normalized.
        QTimer::singleShot(0, [&] {
            QWidget* dialogo = QApplication::activeModalWidget();
            ASSERT_NE(dialogo, nullptr);
            auto* lista = dialogo->findChild<QListWidget*>(QStringLiteral("lstPreguntas"));
            auto* botones = dialogo->findChild<QDialogButtonBox*>();
            if (lista) {
                for (int i = 0; i < lista->count(); ++i) {
                    vistos << lista->item(i)->text();
                    marcadas << (lista->item(i)->checkState() == Qt::Checked);
                }
                lista->item(1)->setCheckState(Qt::Unchecked);
            }
            if (auto* l = dialogo->findChild<QLabel*>())
                encabezado = l->text();
            botones->button(c.aceptar ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(d.PreguntarVarias(QStringLiteral("Ya fue Cargado.\r\nMarque."), preguntas), c.esperado);
        EXPECT_EQ(vistos, (QStringList{"Uno.?\nBase(4).", "Dos.?", "Tres.?"}));
        EXPECT_EQ(marcadas, (QList<bool>{true, true, true}));
        EXPECT_EQ(encabezado, QStringLiteral("Ya fue Cargado.\nMarque."));
    }
}

// A record's number fields show what is stored in the regional format, never an
// exponent, money with its decimals; and what a field shows reads back as the same value.
TEST_F(Kit, LosCamposMuestranLasCifrasSinExponente)
{
    // Escala goes through EditNumerico and never shows an exponent: 1e15 gives all its digits and
    // 1e-5 gives "0,00001". Precio goes through EditDatos with at least two decimals: 12.5 gives
    // "12,50" and 0.1234 keeps all four. TextoANumero must then read each shown text back as the
    // stored double.
    const struct {
        double escala, precio;
        const char *textoEscala, *textoPrecio;
    } casos[] = {
        {1e15, 0.125, "1000000000000000", "0,125"},
        {1.23456789012346e19, 12.5, "12345678901234600000", "12,50"},
        {1e-5, 1234567.0, "0,00001", "1234567,00"},
        {-0.4, 0.1234, "-0,4", "0,1234"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.textoEscala);
        // Cleared on each pass, so the table holds a single row.
        Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM ListaPrecDet"));
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio) "
                           "VALUES (1, 'I1', 1, '11001', :e, :p)"),
            {{QStringLiteral("e"), c.escala}, {QStringLiteral("p"), c.precio}});
        DataSet precios(bd.con(), QStringLiteral("ListaPrecDet"));
        precios.SetSQL(QStringLiteral("SELECT * FROM ListaPrecDet"));
        DataSource fuente(&precios);
        QWidget ventana;
        auto* escala = new EditNumerico(&ventana);
        escala->SetDataField(QStringLiteral("Escala"));
        escala->SetDataSource(&fuente);
        auto* precio = new EditDatos(&ventana);
        precio->SetDataField(QStringLiteral("Precio"));
        precio->SetDataSource(&fuente);
        // Opened after binding, so the controls take the row on open.
        precios.Open();
        EXPECT_EQ(escala->text(), QString::fromLatin1(c.textoEscala));
        EXPECT_EQ(precio->text(), QString::fromLatin1(c.textoPrecio));
        bool ok = false;
        EXPECT_DOUBLE_EQ(TextoANumero(escala->text(), &ok), c.escala);
        EXPECT_TRUE(ok);
        EXPECT_DOUBLE_EQ(TextoANumero(precio->text(), &ok), c.precio);
        EXPECT_TRUE(ok);
    }
}
