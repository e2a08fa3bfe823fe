// A small maintenance window built on the kit, over the real tables of a test
// database, driven with key events as a user would drive it.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/Ayuda.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/VentanaMdi.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;
using peln::prueba::InteraccionGuionada;

namespace {

// What the demo window maintains for each entity.
struct Mantenida {
    const char* entidad;
    const char* fuente; // Modulo's data source
    const char* clave;
    const char* nombre; // the field the name edit shows
    bool claveAutomatica;
    bool siempreLigada = false; // the current project and scenario
    bool deOtroUsuario = false;
    const char* fuenteAlCancelar = "";
};

const Mantenida kTablas[] = {
    {"Version", "DSVersiones", "IdVersion", "Nombre", false},
    {"Proyecto", "DSProyectos", "IdProyecto", "Nombre", false, true, true},
    {"Escenario", "DSEscenarios", "IdEscenario", "Nombre", false, true, false, "DSEscenarios"},
    {"Localidad", "DSLocalidades", "CodCiudad", "NombreCiudad", false},
    {"Operador", "DSOperadores", "IdOperador", "Nombre", true},
};

const Mantenida& tablaDe(const QString& entidad)
{
    for (const Mantenida& t : kTablas)
        if (entidad == QLatin1String(t.entidad))
            return t;
    throw std::logic_error("entidad desconocida");
}

} // namespace

// The demo maintenance window: a key control, a name edit, the other field kinds
// where the table has them, two navigators, a grid and the usual buttons.
class TfrmDemo : public VentanaMdi {
    Q_OBJECT
public:
    TfrmDemo(UntUtilities& kit, const QString& entidad, DataSource* fuente, QWidget* parent = nullptr)
        : VentanaMdi(
            kit, QStringLiteral("Demo ") + entidad, QStringLiteral("proyecto.chm::/kovi/versiones.htm"), parent)
    {
        const Mantenida& t = tablaDe(entidad);
        pnlDatos = new QFrame(this);
        auto* capa = new QVBoxLayout(pnlDatos);
        dblClave = new BusquedaDialogoDatos(pnlDatos);
        dblClave->setObjectName(QStringLiteral("dblClave"));
        dblClave->SetDataField(QString::fromLatin1(t.clave));
        dblClave->SetOrigen(fuente->dataSet(), QString::fromLatin1(t.clave), QString::fromLatin1(t.nombre));
        FijarTag(dblClave, 2);
        FijarOrden(dblClave, 0);
        dbeNombre = new EditDatos(pnlDatos);
        dbeNombre->setObjectName(QStringLiteral("dbeNombre"));
        dbeNombre->SetDataField(QString::fromLatin1(t.nombre));
        FijarOrden(dbeNombre, 1);
        capa->addWidget(dblClave);
        capa->addWidget(dbeNombre);
        if (entidad == u"Version") {
            dtpDesde = new SelectorFecha(pnlDatos);
            dtpDesde->SetDataField(QStringLiteral("VigenciaDesde"));
            memo = new MemoDatos(pnlDatos);
            memo->SetDataField(QStringLiteral("Descripcion"));
            casilla = new CasillaDatos(QStringLiteral("Activa"), pnlDatos);
            casilla->SetDataField(QStringLiteral("Estado"));
            capa->addWidget(dtpDesde);
            capa->addWidget(memo);
            capa->addWidget(casilla);
        }
        dbNavegador = new Navegador(pnlDatos);
        dbAvanzado = new NavegadorAvanzado(pnlDatos);
        capa->addWidget(dbNavegador);
        capa->addWidget(dbAvanzado);
        grilla = new GrillaDatos(this);
        grilla->SetDataSource(fuente);
        auto* botones = new QHBoxLayout;
        for (auto [boton, nombre, codigo, estado] : {
                 std::tuple{&bbNuevo, "Nuevo", int('I'), Qt::ControlModifier},
                 std::tuple{&bbEdit, "Editar", int('E'), Qt::ControlModifier},
                 std::tuple{&bbSave, "Grabar", int('S'), Qt::ControlModifier},
                 std::tuple{&bbDelete, "Borrar", 46, Qt::ControlModifier},
                 std::tuple{&bbCancel, "Cancelar", 27, Qt::NoModifier},
             }) {
            *boton = new QPushButton(QString::fromLatin1(nombre), this);
            botones->addWidget(*boton);
            ConectarBoton(*boton, codigo, estado);
        }
        Contenido()->addWidget(pnlDatos);
        Contenido()->addWidget(grilla);
        Contenido()->addLayout(botones);

        Protocolo p;
        p.DataSource = fuente;
        p.Panel = pnlDatos;
        p.KeyField = QString::fromLatin1(t.clave);
        p.KeyControl = dblClave;
        p.Entity = entidad;
        p.ClaveAutomatica = t.claveAutomatica;
        p.Navigator = dbNavegador;
        p.TabOrderNuevo = 1;
        p.TabOrderEditar = 1;
        p.SiempreLigada = t.siempreLigada;
        p.DeOtroUsuario = t.deOtroUsuario;
        p.FuenteAlCancelar = QString::fromLatin1(t.fuenteAlCancelar);
        ConfigurarProtocolo(p);
        for (QWidget* w : pnlDatos->findChildren<QWidget*>())
            if (ControlDatos::De(w))
                ReenviarTeclas(w);
    }

    QFrame* pnlDatos;
    BusquedaDialogoDatos* dblClave;
    EditDatos* dbeNombre;
    SelectorFecha* dtpDesde = nullptr;
    MemoDatos* memo = nullptr;
    CasillaDatos* casilla = nullptr;
    Navegador* dbNavegador;
    NavegadorAvanzado* dbAvanzado;
    GrillaDatos* grilla;
    QPushButton *bbNuevo, *bbEdit, *bbSave, *bbDelete, *bbCancel;
};

namespace {

// A test database with a user, his preferences and a few rows of every table the demo maintains.
struct Entorno : peln::prueba::ModulosPrueba {
    UntUtilities kit{modulo};

    Entorno()
    {
        auto sql = [this](const char* s) { Consulta::Ejecutar(bd.con(), QString::fromUtf8(s)); };
        sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta, Estado) VALUES "
            "(1, 'V1', '2024-01-01', '2024-12-31', 1), (2, 'V2', '2025-01-01', '2025-12-31', 0)");
        sql("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        sql("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellín'), ('11001', 'Bogotá')");
        sql("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES "
            "(4, '2024-01-02', 'ana', 1, 'Con escenarios'), (5, '2024-01-02', 'ana', 1, 'Sin escenarios'), "
            "(8, '2024-01-02', 'luis', 2, 'Proyecto de O''Brien')");
        sql("INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre) VALUES (4, 1, 'Base'), (4, 2, 'Alterno')");
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
        db.qryVersiones.DefinirCampo(QStringLiteral("IdVersion")).enActualizacion = true;
        for (DataSet* ds : {&db.qryVersiones, &db.qryOperadores, &db.qryLocalidades})
            ds->Open();
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        db.qryProyectos.Open();
        modulo.LoadEscenarios();
    }

    // Both switches of the entity ("New" and "Del" + entity).
    void interruptores(const QString& entidad, int valor)
    {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("UPDATE Preferencias SET New%1 = :v, Del%1 = :v WHERE IdUsuario = 'ana'").arg(entidad),
            {{QStringLiteral("v"), valor}});
        modulo.QryPreferencias.Refresh();
    }
};

void mostrar(QWidget& w)
{
    w.resize(500, 600);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

enum class Inicio { Libre, Consultando, ConsultandoSegundo, Editando, Insertando };
enum class Destino { Clave, Nombre };

struct Caso {
    const char* nombre;
    const char* entidad;
    Inicio inicio = Inicio::Libre;
    const char* clave = nullptr; // typed into the key control before the key
    Destino destino = Destino::Clave;
    int tecla = Qt::Key_Return;
    Qt::KeyboardModifiers modificadores = Qt::NoModifier;
    int interruptor = 0; // "New"/"Del" + entity
    bool respuesta = true;
    // after
    EstadoDataSet estado = EstadoDataSet::Navegando;
    const char* pregunta = "";
    const char* aviso = "";
    const char* error = "";
    const char* mensaje = "";
    const char* modo = nullptr; // nullptr: as the starting state left it
    bool ligado = false; // the name edit shows the current record
    const char* actual = nullptr; // key of the current record
    int filas = -1;
    const char* textoClave = nullptr;
};

// The key the starting states use: an existing record of each entity.
QString claveExistente(const QString& entidad)
{
    if (entidad == u"Proyecto")
        return QStringLiteral("4");
    if (entidad == u"Localidad")
        return QStringLiteral("05001");
    return QStringLiteral("1");
}

const char* const kAjeno = "El Proyecto \r\nIdProyecto:8\r\nNombre:Proyecto de O'Brien\r\n"
                           "Ya Existe y Pertenece al Usuario luis.\r\n"
                           "Por favor contáctelo para obtener mayor información acerca de este Proyecto,\r\n"
                           "o genere un Proyecto con un IdProyecto diferente.";

const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers Alt = Qt::AltModifier;
const Qt::KeyboardModifiers Teclado = Qt::KeypadModifier;
const Qt::KeyboardModifiers Mayus = Qt::ShiftModifier;
const auto Nav = EstadoDataSet::Navegando;
const auto Edi = EstadoDataSet::Editando;
const auto Ins = EstadoDataSet::Insertando;

const char* const kDebeGuardar = "Debe guardar primero, antes de realizar esta operación";
const char* const kInsertar = "Desea insertar un registro?";

// (key, modifiers, data-set state, entity, preference switch) -> (state, message, mode text)
const Caso kCasos[] = {
    // search or create
    {.nombre = "Enter con una clave existente consulta",
        .entidad = "Version",
        .clave = "2",
        .modo = "Consulta",
        .ligado = true,
        .actual = "2"},
    {.nombre = "Tab igual",
        .entidad = "Version",
        .clave = "1",
        .tecla = Qt::Key_Tab,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Mayús+Tab igual",
        .entidad = "Version",
        .clave = "1",
        .tecla = Qt::Key_Backtab,
        .modificadores = Mayus,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Enter del teclado numérico igual",
        .entidad = "Version",
        .clave = "2",
        .tecla = Qt::Key_Enter,
        .modificadores = Teclado,
        .modo = "Consulta",
        .ligado = true,
        .actual = "2"},
    {.nombre = "clave de texto sin distinguir mayúsculas",
        .entidad = "Localidad",
        .clave = "11001",
        .modo = "Consulta",
        .ligado = true,
        .actual = "11001"},
    {.nombre = "clave nueva, NewVersion 1, Sí: registro nuevo con esa clave",
        .entidad = "Version",
        .clave = "7",
        .interruptor = 1,
        .estado = Ins,
        .pregunta = kInsertar,
        .modo = "Nuevo",
        .ligado = true,
        .actual = "7",
        .filas = 3,
        .textoClave = "7"},
    {.nombre = "clave nueva, NewVersion 1, No: nada",
        .entidad = "Version",
        .clave = "7",
        .interruptor = 1,
        .respuesta = false,
        .pregunta = kInsertar,
        .modo = "",
        .filas = 2,
        .textoClave = "7"},
    {.nombre = "clave nueva, NewVersion 0: sin preguntar",
        .entidad = "Version",
        .clave = "7",
        .estado = Ins,
        .modo = "Nuevo",
        .ligado = true,
        .actual = "7",
        .filas = 3},
    {.nombre = "ClaveAutomatica: clave inexistente se descarta",
        .entidad = "Operador",
        .clave = "9",
        .aviso = "Registro no Encontrado",
        .modo = "",
        .filas = 2,
        .textoClave = ""},
    {.nombre = "Enter editando",
        .entidad = "Version",
        .inicio = Inicio::Editando,
        .destino = Destino::Nombre,
        .estado = Edi,
        .aviso = kDebeGuardar,
        .modo = "Editando",
        .ligado = true},
    {.nombre = "Enter en un campo de datos no busca",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .destino = Destino::Nombre,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
    {.nombre = "proyecto de otro usuario: nada se liga",
        .entidad = "Proyecto",
        .clave = "8",
        .aviso = kAjeno,
        .modo = "",
        .filas = 2},
    {.nombre = "proyecto propio",
        .entidad = "Proyecto",
        .clave = "5",
        .modo = "Consulta",
        .ligado = true,
        .actual = "5"},
    // cancel
    {.nombre = "Esc editando cancela",
        .entidad = "Version",
        .inicio = Inicio::Editando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_Escape,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Esc insertando descarta el registro",
        .entidad = "Version",
        .inicio = Inicio::Insertando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_Escape,
        .modo = "Consulta",
        .ligado = true,
        .filas = 2},
    {.nombre = "Esc consultando una localidad la desliga",
        .entidad = "Localidad",
        .inicio = Inicio::Consultando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_Escape,
        .modo = "",
        .filas = 2},
    {.nombre = "Esc consultando un proyecto",
        .entidad = "Proyecto",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Escape,
        .modo = "Este registro debe permancer ACTIVO.",
        .ligado = true,
        .actual = "4"},
    {.nombre = "Esc consultando un escenario",
        .entidad = "Escenario",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Escape,
        .modo = "Este registro debe permancer ACTIVO.",
        .ligado = true,
        .actual = "1"},
    // delete
    {.nombre = "Ctrl+Supr en un proyecto con escenarios: Imposible Borrar",
        .entidad = "Proyecto",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .interruptor = 1,
        .pregunta = "Desea eliminar un registro?\nProyecto 4 - Con escenarios",
        .error = "Imposible Borrar.\n\rExisten Registro relacionados en la Tabla Escenarios.",
        .modo = "Consulta",
        .ligado = true,
        .actual = "4",
        .filas = 2},
    {.nombre = "Ctrl+Supr de un operador con proyectos: Imposible Borrar!",
        .entidad = "Operador",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .error = "Imposible Borrar!.\n\rExisten Registro relacionados en la TablaProyectos.",
        .modo = "Consulta",
        .ligado = true,
        .filas = 2},
    {.nombre = "Ctrl+Supr, DelLocalidad 1, No: nada se borra",
        .entidad = "Localidad",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .interruptor = 1,
        .respuesta = false,
        .pregunta = "Desea eliminar un registro?\nLocalidad 05001 - Medellín",
        .modo = "Consulta",
        .ligado = true,
        .filas = 2},
    {.nombre = "Ctrl+Supr, DelLocalidad 0: se borra sin preguntar",
        .entidad = "Localidad",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .modo = "Consulta",
        .ligado = true,
        .actual = "11001",
        .filas = 1},
    {.nombre = "Ctrl+Supr del teclado numérico",
        .entidad = "Localidad",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl | Teclado,
        .modo = "Consulta",
        .ligado = true,
        .filas = 1},
    {.nombre = "Ctrl+Supr editando no borra",
        .entidad = "Localidad",
        .inicio = Inicio::Editando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .estado = Edi,
        .modo = "Consulta",
        .ligado = true,
        .filas = 2},
    {.nombre = "Ctrl+Supr con la clave desligada no hace nada",
        .entidad = "Localidad",
        .clave = "05001",
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .modo = "",
        .filas = 2},
    {.nombre = "Ctrl+Supr borra la clave escrita, no otra",
        .entidad = "Localidad",
        .inicio = Inicio::Consultando,
        .clave = "11001",
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .modo = "Consulta",
        .ligado = true,
        .actual = "05001",
        .filas = 1},
    {.nombre = "Ctrl+Supr de una clave escrita que no existe no borra",
        .entidad = "Localidad",
        .inicio = Inicio::Consultando,
        .clave = "99999",
        .tecla = Qt::Key_Delete,
        .modificadores = Ctrl,
        .modo = "Consulta",
        .ligado = true,
        .filas = 2},
    // edit
    {.nombre = "Ctrl+E edita",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_E,
        .modificadores = Ctrl,
        .estado = Edi,
        .modo = "Editando",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Ctrl+5 del teclado numérico edita",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_5,
        .modificadores = Ctrl | Teclado,
        .estado = Edi,
        .modo = "Editando",
        .ligado = true},
    {.nombre = "Ctrl+Mayús+E no hace nada",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_E,
        .modificadores = Ctrl | Mayus,
        .modo = "Consulta",
        .ligado = true},
    {.nombre = "Ctrl+E con el navegador desligado no hace nada",
        .entidad = "Localidad",
        .tecla = Qt::Key_E,
        .modificadores = Ctrl,
        .modo = ""},
    // insert
    {.nombre = "Ctrl+I con ClaveAutomatica",
        .entidad = "Operador",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_I,
        .modificadores = Ctrl,
        .estado = Ins,
        .modo = "Nuevo",
        .ligado = true,
        .filas = 3,
        .textoClave = ""},
    {.nombre = "Ctrl+9 del teclado numérico inserta",
        .entidad = "Operador",
        .tecla = Qt::Key_9,
        .modificadores = Ctrl | Teclado,
        .estado = Ins,
        .modo = "Nuevo",
        .ligado = true,
        .filas = 3},
    {.nombre = "Ctrl+I sin ClaveAutomatica no hace nada",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_I,
        .modificadores = Ctrl,
        .modo = "Consulta",
        .ligado = true,
        .filas = 2},
    {.nombre = "Ctrl+I insertando",
        .entidad = "Operador",
        .inicio = Inicio::Insertando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_I,
        .modificadores = Ctrl,
        .estado = Ins,
        .mensaje = "Debe guardar primero antes de Adicionar otro Registro.",
        .modo = "Nuevo",
        .ligado = true,
        .filas = 3},
    // save
    {.nombre = "Ctrl+S editando graba",
        .entidad = "Version",
        .inicio = Inicio::Editando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_S,
        .modificadores = Ctrl,
        .modo = "Registro Grabado",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Ctrl+F4 editando graba",
        .entidad = "Version",
        .inicio = Inicio::Editando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_F4,
        .modificadores = Ctrl,
        .modo = "Registro Grabado",
        .ligado = true},
    {.nombre = "Ctrl+S insertando graba el registro nuevo",
        .entidad = "Localidad",
        .inicio = Inicio::Insertando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_S,
        .modificadores = Ctrl,
        .modo = "Registro Grabado",
        .ligado = true,
        .actual = "77777",
        .filas = 3},
    {.nombre = "Ctrl+S consultando no hace nada",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_S,
        .modificadores = Ctrl,
        .modo = "Consulta",
        .ligado = true},
    {.nombre = "Ctrl+Mayús+S editando no hace nada",
        .entidad = "Version",
        .inicio = Inicio::Editando,
        .destino = Destino::Nombre,
        .tecla = Qt::Key_S,
        .modificadores = Ctrl | Mayus,
        .estado = Edi,
        .modo = "Editando",
        .ligado = true},
    // refresh and browse
    {.nombre = "Ctrl+R actualiza",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_R,
        .modificadores = Ctrl,
        .modo = "Actualizar",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Ctrl+F3 actualiza",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_F3,
        .modificadores = Ctrl,
        .modo = "Actualizar",
        .ligado = true},
    {.nombre = "Alt+Derecha va al siguiente",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Right,
        .modificadores = Alt,
        .modo = "Consulta",
        .ligado = true,
        .actual = "2"},
    {.nombre = "Alt+Izquierda va al anterior",
        .entidad = "Version",
        .inicio = Inicio::ConsultandoSegundo,
        .tecla = Qt::Key_Left,
        .modificadores = Alt,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
    {.nombre = "Ctrl+Alt+Derecha no mueve",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_Right,
        .modificadores = Ctrl | Alt,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
    {.nombre = "otra tecla no hace nada",
        .entidad = "Version",
        .inicio = Inicio::Consultando,
        .tecla = Qt::Key_X,
        .modificadores = Ctrl,
        .modo = "Consulta",
        .ligado = true,
        .actual = "1"},
};

// Reaches the starting state the way a user does.
void preparar(Entorno& e, TfrmDemo& w, const Caso& c)
{
    const QString entidad = QString::fromLatin1(c.entidad);
    switch (c.inicio) {
    case Inicio::Libre:
        return;
    case Inicio::Consultando:
    case Inicio::ConsultandoSegundo:
    case Inicio::Editando:
        w.dblClave->setText(c.inicio == Inicio::ConsultandoSegundo ? QStringLiteral("2") : claveExistente(entidad));
        QTest::keyClick(w.dblClave, Qt::Key_Return);
        if (c.inicio == Inicio::Editando) {
            QTest::keyClick(w.dblClave, Qt::Key_E, Qt::ControlModifier);
            QTest::keyClicks(w.dbeNombre, QStringLiteral("X"));
        }
        break;
    case Inicio::Insertando:
        if (tablaDe(entidad).claveAutomatica) {
            QTest::keyClick(w.dblClave, Qt::Key_I, Qt::ControlModifier);
        } else {
            w.dblClave->setText(QStringLiteral("77777"));
            QTest::keyClick(w.dblClave, Qt::Key_Return);
        }
        QTest::keyClicks(w.dbeNombre, QStringLiteral("Nueva"));
        break;
    }
    ASSERT_TRUE(e.ui.avisos.isEmpty() && e.ui.errores.isEmpty()) << e.ui.avisos.join(u'|').toStdString();
}

} // namespace

TEST(VentanaDemo, ProtocoloDeTeclado)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        const QString entidad = QString::fromLatin1(c.entidad);
        const Mantenida& t = tablaDe(entidad);
        DataSource* fuente = e.modulo.DS(QString::fromLatin1(t.fuente));
        DataSet* ds = fuente->dataSet();
        TfrmDemo w(e.kit, entidad, fuente);
        mostrar(w);
        preparar(e, w, c);
        if (HasFatalFailure())
            return;
        const QString modoAntes = w.PanelEstado()->text();
        e.interruptores(entidad, c.interruptor);
        e.ui.Responder(c.respuesta);
        if (c.clave)
            w.dblClave->setText(QString::fromUtf8(c.clave));
        QWidget* destino = c.destino == Destino::Clave ? static_cast<QWidget*>(w.dblClave) : w.dbeNombre;
        destino->setFocus();
        QTest::keyClick(destino, static_cast<Qt::Key>(c.tecla), c.modificadores);

        EXPECT_EQ(ds->State(), c.estado);
        EXPECT_EQ(e.ui.preguntas.join(u'|'), QString::fromUtf8(c.pregunta));
        EXPECT_EQ(e.ui.avisos.join(u'|'), QString::fromUtf8(c.aviso));
        EXPECT_EQ(e.ui.errores.join(u'|'), QString::fromUtf8(c.error));
        EXPECT_EQ(e.ui.mensajes.join(u'|'), QString::fromUtf8(c.mensaje));
        EXPECT_EQ(w.PanelEstado()->text(), c.modo ? QString::fromUtf8(c.modo) : modoAntes);
        EXPECT_EQ(w.dbeNombre->dataSource() != nullptr, c.ligado);
        if (c.actual) {
            EXPECT_EQ(ds->FieldByName(QString::fromLatin1(t.clave)).AsString(), QString::fromLatin1(c.actual));
        }
        if (c.filas >= 0) {
            EXPECT_EQ(ds->RecordCount(), c.filas);
        }
        if (c.textoClave) {
            EXPECT_EQ(w.dblClave->text(), QString::fromUtf8(c.textoClave));
        }
        // The key controls are greyed exactly while a record is edited.
        EXPECT_EQ(w.dblClave->isEnabled(), ds->State() != EstadoDataSet::Editando);
    }
}

TEST(VentanaDemo, LoQueSeGrabaQuedaEnLaBaseYLoCanceladoNo)
{
    for (const int tecla : {Qt::Key_S, Qt::Key_Escape}) {
        Entorno e;
        TfrmDemo w(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones")));
        mostrar(w);
        w.dblClave->setText(QStringLiteral("2"));
        QTest::keyClick(w.dblClave, Qt::Key_Return);
        QTest::keyClick(w.bbEdit, Qt::Key_Space); // the button simulates Ctrl+E
        EXPECT_EQ(w.focusWidget(), w.dbeNombre) << "Ctrl+E focuses the control of TabOrderEditar";
        w.dbeNombre->selectAll();
        QTest::keyClicks(w.dbeNombre, QStringLiteral("O'Neil, 2,5"));
        w.casilla->click();
        QTest::keyClick(w.dbeNombre, static_cast<Qt::Key>(tecla), tecla == Qt::Key_S ? Ctrl : Qt::NoModifier);
        const bool grabado = tecla == Qt::Key_S;
        EXPECT_EQ(
            Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Nombre FROM Versiones WHERE IdVersion = 2")).toString(),
            grabado ? QStringLiteral("O'Neil, 2,5") : QStringLiteral("V2"));
        EXPECT_EQ(
            Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Estado FROM Versiones WHERE IdVersion = 2")).toInt(),
            grabado ? 1 : 0);
        EXPECT_EQ(w.dbeNombre->text(), grabado ? QStringLiteral("O'Neil, 2,5") : QStringLiteral("V2"));
    }
}

TEST(VentanaDemo, ElNuevoRegistroTomaLaClaveEscritaYSeEnfocaSuPrimerCampo)
{
    Entorno e;
    e.interruptores(QStringLiteral("Version"), 0);
    TfrmDemo w(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones")));
    mostrar(w);
    w.dblClave->setFocus();
    QTest::keyClicks(w.dblClave, QStringLiteral("12"));
    QTest::keyClick(w.dblClave, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.dbeNombre);
    QTest::keyClicks(w.dbeNombre, QStringLiteral("Doce"));
    w.dtpDesde->setDate(QDate(2026, 3, 1));
    e.db.qryVersiones.FieldByName(QStringLiteral("VigenciaHasta")).SetValue(QDate(2026, 12, 31));
    QTest::keyClick(w.dbeNombre, Qt::Key_S, Ctrl);
    EXPECT_EQ(w.PanelEstado()->text(), QStringLiteral("Registro Grabado"));
    EXPECT_EQ(
        Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Nombre FROM Versiones WHERE IdVersion = 12")).toString(),
        QStringLiteral("Doce"));
    EXPECT_EQ(valores::ComoFecha(Consulta::Valor(
                  e.bd.con(), QStringLiteral("SELECT VigenciaDesde FROM Versiones WHERE IdVersion = 12"))),
        QDate(2026, 3, 1));
}

TEST(VentanaDemo, EscEnEscenariosVuelveALaFuenteDeLosEscenarios)
{
    Entorno e;
    DataSource otra(&e.db.qryEscenarios);
    TfrmDemo w(e.kit, QStringLiteral("Escenario"), &otra);
    mostrar(w);
    QTest::keyClick(w.dblClave, Qt::Key_Escape);
    EXPECT_EQ(w.protocolo().DataSource, e.modulo.DS(QStringLiteral("DSEscenarios")));
    EXPECT_EQ(w.PanelEstado()->text(), QStringLiteral("Este registro debe permancer ACTIVO."));
}

// Save prompt on close, with and without pending changes.
TEST(VentanaDemo, AlCerrarPreguntaGuardarSoloConCambiosPendientes)
{
    struct {
        const char* nombre;
        bool editar;
        bool respuesta;
        QStringList preguntas;
        const char* nombreGuardado;
    } casos[] = {
        {"sin cambios no pregunta", false, true, {}, "V1"},
        {"con cambios, Sí graba", true, true, {QStringLiteral("Desea guardar antes de Salir.?\nVersion 1 - V1X")},
            "V1X"},
        {"con cambios, No descarta", true, false, {QStringLiteral("Desea guardar antes de Salir.?\nVersion 1 - V1X")},
            "V1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        auto* w = new TfrmDemo(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones")));
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TfrmDemo> vivo = w;
        mostrar(*w);
        w->dblClave->setText(QStringLiteral("1"));
        QTest::keyClick(w->dblClave, Qt::Key_Return);
        if (c.editar) {
            QTest::keyClick(w->dblClave, Qt::Key_E, Ctrl);
            QTest::keyClicks(w->dbeNombre, QStringLiteral("X"));
        }
        e.ui.Responder(c.respuesta);
        EXPECT_TRUE(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(vivo.isNull());
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_FALSE(e.db.qryVersiones.Editing());
        EXPECT_EQ(
            Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Nombre FROM Versiones WHERE IdVersion = 1")).toString(),
            QString::fromLatin1(c.nombreGuardado));
    }
}

TEST(VentanaDemo, UnGuardadoFallidoAlCerrarDejaLaVentanaAbierta)
{
    Entorno e;
    TfrmDemo w(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones")));
    mostrar(w);
    w.dblClave->setText(QStringLiteral("1"));
    QTest::keyClick(w.dblClave, Qt::Key_Return);
    QTest::keyClick(w.dblClave, Qt::Key_E, Ctrl);
    w.dbeNombre->selectAll();
    QTest::keyClick(w.dbeNombre, Qt::Key_Delete); // Nombre is required
    e.ui.Responder(true);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(e.ui.errores.size(), 1);
    EXPECT_TRUE(e.db.qryVersiones.Editing());
}

// Ctrl+F4 closes a child window in an MDI area; in a field of a maintenance window it saves.
TEST(VentanaDemo, CtrlF4GrabaYNoCierraLaVentanaHija)
{
    Entorno e;
    QMdiArea area;
    area.resize(900, 700);
    RegistroVentanas registro(&area);
    auto* w = VentanaMdi::Abrir<TfrmDemo>(registro,
        [&e] { return new TfrmDemo(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones"))); });
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    EXPECT_EQ(registro.Ventana(QStringLiteral("TfrmDemo")), w);
    EXPECT_EQ(area.activeSubWindow()->windowTitle(), QStringLiteral("Demo Version"));
    w->dblClave->setText(QStringLiteral("1"));
    w->dblClave->setFocus();
    QTest::keyClick(w->dblClave, Qt::Key_Return);
    QTest::keyClick(w->dblClave, Qt::Key_E, Ctrl);
    QTest::keyClicks(w->dbeNombre, QStringLiteral("Z"));
    QTest::keyClick(w->dbeNombre, Qt::Key_F4, Ctrl);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(registro.Ventana(QStringLiteral("TfrmDemo")), w) << "the child window was closed";
    EXPECT_EQ(w->PanelEstado()->text(), QStringLiteral("Registro Grabado"));
    EXPECT_EQ(
        Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Nombre FROM Versiones WHERE IdVersion = 1")).toString(),
        QStringLiteral("V1Z"));
    // Ctrl+Tab in a field searches (Tab with any modifiers) instead of moving to another child window.
    w->dblClave->setText(QStringLiteral("2"));
    QTest::keyClick(w->dblClave, Qt::Key_Tab, Ctrl);
    EXPECT_EQ(e.db.qryVersiones.FieldByName(QStringLiteral("IdVersion")).AsInteger(), 2)
        << e.ui.avisos.join(u'|').toStdString() << w->PanelEstado()->text().toStdString() << w->dblClave->isEnabled();
    // The help topic of the window opens with F1.
    EXPECT_EQ(w->TemaAyuda(), QStringLiteral("kovi/versiones.htm"));
}

TEST(VentanaDemo, LaBusquedaConDialogoEligeUnaClaveYLaGrillaSigueAlRegistro)
{
    Entorno e;
    TfrmDemo w(e.kit, QStringLiteral("Localidad"), e.modulo.DS(QStringLiteral("DSLocalidades")));
    mostrar(w);
    w.dblClave->AlAbrirDialogo = [](DialogoBusqueda& d) {
        QTest::keyClicks(d.CampoBusqueda(), QStringLiteral("bog"));
        d.accept();
    };
    w.dblClave->AbrirDialogo();
    EXPECT_EQ(w.dblClave->text(), QStringLiteral("11001"));
    QTest::keyClick(w.dblClave, Qt::Key_Return);
    EXPECT_EQ(w.dbeNombre->text(), QStringLiteral("Bogotá"));
    EXPECT_EQ(w.grilla->currentIndex().row(), e.db.qryLocalidades.RecNo());
}

#include "test_ventana_demo.moc"

// Closing from inside the window ("Cerrar", or code) closes its MDI frame too, asking
// once; closing the frame asks once as well; reopening leaves one frame.
TEST(VentanaDemo, CerrarDesdeLaVentanaCierraSuMarcoUnaVez)
{
    enum class Como { BotonCerrar, CloseDeLaVentana, MarcoDelArea };
    for (Como como : {Como::BotonCerrar, Como::CloseDeLaVentana, Como::MarcoDelArea}) {
        SCOPED_TRACE(static_cast<int>(como));
        Entorno e;
        QMdiArea area;
        area.resize(900, 700);
        RegistroVentanas registro(&area);
        const auto abrir = [&] {
            return VentanaMdi::Abrir<TfrmDemo>(registro, [&e] {
                return new TfrmDemo(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones")));
            });
        };
        QPointer<TfrmDemo> w = abrir();
        area.show();
        w->dblClave->setText(QStringLiteral("1"));
        QTest::keyClick(w->dblClave, Qt::Key_Return);
        QTest::keyClick(w->dblClave, Qt::Key_E, Ctrl);
        QTest::keyClicks(w->dbeNombre, QStringLiteral("Y"));
        e.ui.Responder(true);
        if (como == Como::BotonCerrar)
            w->Cerrar();
        else if (como == Como::CloseDeLaVentana)
            w->close();
        else
            area.subWindowList().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(registro.Abiertas(), 0);
        EXPECT_EQ(e.ui.preguntas, QStringList{QStringLiteral("Desea guardar antes de Salir.?\nVersion 1 - V1Y")});
        EXPECT_EQ(
            Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Nombre FROM Versiones WHERE IdVersion = 1")).toString(),
            QStringLiteral("V1Y"));

        abrir();
        EXPECT_EQ(registro.Abiertas(), 1);
        EXPECT_EQ(area.subWindowList().first()->widget(), registro.Ventana(QStringLiteral("TfrmDemo")));
    }
}

// A close the user refuses (the record cannot be saved) keeps the window in its frame.
TEST(VentanaDemo, UnCierreRehusadoDejaVentanaYMarco)
{
    Entorno e;
    QMdiArea area;
    RegistroVentanas registro(&area);
    QPointer<TfrmDemo> w = VentanaMdi::Abrir<TfrmDemo>(registro,
        [&e] { return new TfrmDemo(e.kit, QStringLiteral("Version"), e.modulo.DS(QStringLiteral("DSVersiones"))); });
    area.show();
    w->dblClave->setText(QStringLiteral("1"));
    QTest::keyClick(w->dblClave, Qt::Key_Return);
    QTest::keyClick(w->dblClave, Qt::Key_E, Ctrl);
    w->dbeNombre->selectAll();
    QTest::keyClick(w->dbeNombre, Qt::Key_Delete); // Nombre is required
    e.ui.Responder(true);
    w->Cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(registro.Abiertas(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(e.ui.errores.size(), 1);
}

// A key too long for its column is refused with the field's name; nothing is asked or inserted.
TEST(VentanaDemo, UnaClaveFueraDeRangoSeRechazaSinInsertar)
{
    Entorno e;
    TfrmDemo w(e.kit, QStringLiteral("Proyecto"), e.modulo.DS(QStringLiteral("DSProyectos")));
    mostrar(w);
    w.dblClave->setText(QStringLiteral("12345678901234567890"));
    QTest::keyClick(w.dblClave, Qt::Key_Return);
    ASSERT_EQ(e.ui.errores.size(), 1);
    EXPECT_TRUE(e.ui.errores.first().contains(QStringLiteral("fuera del rango"))) << e.ui.errores.first().toStdString();
    EXPECT_TRUE(e.ui.errores.first().contains(QStringLiteral("IdProyecto"))) << e.ui.errores.first().toStdString();
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    EXPECT_FALSE(e.db.qryProyectos.Editing());
    EXPECT_EQ(Consulta::Valor(e.bd.con(), QStringLiteral("SELECT COUNT(*) FROM Proyectos")).toInt(), 3);
}
