/*
 * A window for editing one of two algorithm lists: the current scenario's rows in Algoritmos,
 * filtered by version, project and scenario, or the default rows in AlgoritmosOrg. The constructor
 * picks the SQL, object names and key rule for the chosen list. It then registers the query under
 * a data-source name, which crearControles looks up again, so registration must come first. Record
 * editing goes through the Protocolo wired in crearControles. The toolbar exports and imports the
 * script as a file, prints it, and passes clipboard and undo actions to the memo.
 * AbrirEscenarioActual rereads the scenario rows and first asks about any pending edit.
 */
#include "TfrmAlgoritmos.h"

#include "MemoCodigo.h"
#include "TfrmEscenariosApoyo.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/MotivosSistema.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/DialogoArchivo.h"
#include "data/windows/Navegador.h"
#include "data/windows/Teclas.h"
#include "libro/CodificacionTexto.h"
#include "model/ClavesAlgoritmo.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <Qsci/qsciprinter.h>

namespace peln {

using namespace escenarios;

const QString TfrmAlgoritmos::Clase = QStringLiteral("TfrmAlgoritmos");
const QString TfrmAlgoritmos::ClaseDefault = QStringLiteral("TfrmAlgoritmosOrg");

// Adds ".pas" unless the name already ends with it in any letter case. For example, "calc" becomes
// "calc.pas", "calc.PAS" is kept, and "calc.txt" becomes "calc.txt.pas".
QString NombreExportacion(const QString& elegido)
{
    return elegido.endsWith(QStringLiteral(".pas"), Qt::CaseInsensitive) ? elegido : elegido + QStringLiteral(".pas");
}

QString LeerTextoAlgoritmo(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": %2.").arg(archivo, MotivoArchivo(f)));
    const QByteArray bytes = f.readAll();
    // The whole file is read first. Any NUL byte rejects it as not text before any decoding is
    // tried.
    if (bytes.contains('\0'))
        throw ErrorUsuario(QStringLiteral("El archivo \"%1\" no es un archivo de texto: no se cargó.")
                               .arg(QFileInfo(archivo).fileName()));
    // Files written on Windows are often in its single-byte code page rather than UTF-8.
    bool ok = true;
    QString texto = DecodificarTexto(bytes, nullptr, &ok);
    // Undecodable bytes raise an error, so the memo is never filled with damaged text.
    if (!ok)
        throw ErrorUsuario(
            QStringLiteral("No se pudo leer el archivo \"%1\": el texto no es UTF-8 ni UTF-16 válido.").arg(archivo));
    return texto;
}

TfrmAlgoritmos::TfrmAlgoritmos(UntUtilities& kit, Lista lista, QWidget* parent)
    : VentanaMdi(kit, lista == Lista::Escenario ? QStringLiteral("Algoritmos") : QStringLiteral("Algoritmos (Default)"),
        QStringLiteral("proyecto.chm::/kovi/ambiente.htm"), parent)
    , qryAlgoritmos(kit.modulo().dbdata().Connection,
          lista == Lista::Escenario ? QStringLiteral("Algoritmos") : QStringLiteral("AlgoritmosOrg"))
    , m_lista(lista)
{
    const bool escenario = lista == Lista::Escenario;
    setObjectName(escenario ? QStringLiteral("frmAlgoritmos") : QStringLiteral("frmAlgoritmosOrg"));
    qryAlgoritmos.setObjectName(escenario ? QStringLiteral("qryAlgoritmos") : QStringLiteral("qryAlgoritmosOrg"));
    if (escenario) {
        qryAlgoritmos.SetSQL(
            QStringLiteral("Select IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion, "
                           "Algoritmo from Algoritmos where IdVersion=:IdVersion and "
                           "IdProyecto=:IdProyecto and IdEscenario=:IdEscenario order by IdAlgoritmo"));
        // The three key columns stay in the query but are hidden from the user.
        for (const char* c : {"IdVersion", "IdProyecto", "IdEscenario"})
            qryAlgoritmos.DefinirCampo(QString::fromLatin1(c)).visible = false;
        // A row started here belongs to the scenario the window shows.
        qryAlgoritmos.OnNewRecord = [](DataSet& ds) {
            // New rows get their key values from the query's own parameters, which
            // AbrirEscenarioActual set from the current scenario.
            for (const char* c : {"IdVersion", "IdProyecto", "IdEscenario"})
                ds[QString::fromLatin1(c)].SetValue(ds.Param(QString::fromLatin1(c)));
        };
    } else {
        qryAlgoritmos.SetSQL(
            QStringLiteral("Select IdAlgoritmo, Descripcion, Algoritmo from AlgoritmosOrg order by IdAlgoritmo"));
    }
    // The run takes an algorithm key as a number: "021" and "21" are one algorithm.
    AplicarReglaAlgoritmos(qryAlgoritmos, escenario);
    // Must come before crearControles, which fetches the data source by this same name.
    Kit().modulo().RegistrarDS(
        escenario ? QStringLiteral("DSAlgoritmos") : QStringLiteral("DSAlgoritmosOrg"), &qryAlgoritmos);
    crearControles();
    resize(696, 480);
    // Only the scenario list needs parameters before opening; the default list has none and opens
    // directly.
    if (escenario)
        AbrirEscenarioActual();
    else
        qryAlgoritmos.Open();
}

void TfrmAlgoritmos::crearControles()
{
    DataSource* fuente = Kit().modulo().DS(
        m_lista == Lista::Escenario ? QStringLiteral("DSAlgoritmos") : QStringLiteral("DSAlgoritmosOrg"));
    pnlDatos = new QFrame(this);
    pnlDatos->setObjectName(QStringLiteral("pnlDatos"));
    auto* capa = new QVBoxLayout(pnlDatos);
    auto* arriba = new QWidget(pnlDatos);
    auto* rejilla = new QGridLayout(arriba);
    dbeId = new BusquedaDialogoDatos(arriba);
    ConfigurarClave(dbeId, &qryAlgoritmos, QStringLiteral("IdAlgoritmo"), QStringLiteral("Descripcion"));
    dbeId->SetDataSource(fuente);
    dbeDescripcion = new EditDatos(arriba);
    dbeDescripcion->setObjectName(QStringLiteral("dbeDescripcion"));
    dbeDescripcion->SetDataField(QStringLiteral("Descripcion"));
    // Tab position 1 is the one the protocol below uses for both new and edited records.
    FijarOrden(dbeDescripcion, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Buscar Algoritmo"), dbeId, arriba), 0, 0);
    rejilla->addWidget(dbeId, 0, 1);
    rejilla->addWidget(dbeDescripcion, 0, 2);
    rejilla->setColumnStretch(2, 1);
    capa->addWidget(arriba);

    auto* barra = new QToolBar(pnlDatos);
    // Each tool button shows its hint as both its text and its tooltip.
    const auto herramienta = [&](const char* nombre, const char* pista) {
        auto* b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(QString::fromUtf8(pista));
        b->setToolTip(QString::fromUtf8(pista));
        barra->addWidget(b);
        return b;
    };
    sbExportar = herramienta("sbExportar", "Exportar");
    sbImportar = herramienta("sbImportar", "Importar");
    sbSave = herramienta("sbSave", "Guardar");
    sbCut = herramienta("sbCut", "Cortar");
    sbCopy = herramienta("sbCopy", "Copiar");
    sbPaste = herramienta("sbPaste", "Pegar");
    sbUndo = herramienta("sbUndo", "Deshacer");
    sbRedo = herramienta("sbRedo", "Rehacer");
    sbPrint = herramienta("sbPrint", "Imprimir");
    capa->addWidget(barra);

    DBMEAlgoritmo = new MemoCodigo(pnlDatos);
    DBMEAlgoritmo->setObjectName(QStringLiteral("DBMEAlgoritmo"));
    DBMEAlgoritmo->SetDataField(QStringLiteral("Algoritmo"));
    capa->addWidget(DBMEAlgoritmo, 1);

    // The navigator is bound with the record's controls, as the protocol expects.
    auto* abajo = new QWidget(pnlDatos);
    auto* fila = new QHBoxLayout(abajo);
    DBNavigator = new Navegador(abajo);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    fila->addWidget(DBNavigator);
    const auto boton = [&](const char* nombre, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), abajo);
        b->setObjectName(QString::fromLatin1(nombre));
        fila->addWidget(b);
        return b;
    };
    bbEdit = boton("bbEdit", "Editar");
    bbSave = boton("bbSave", "Guardar");
    bbCancel = boton("bbCancel", "Cancelar");
    bbDelete = boton("bbDelete", "Eliminar");
    bbHelp = boton("bbHelp", "&Ayuda");
    bbCerrar = boton("bbCerrar", "&Cerrar");
    capa->addWidget(abajo);
    Contenido()->addWidget(pnlDatos, 1);
    BarraEstado()->insertWidget(0, new QLabel(QStringLiteral("Acción"), BarraEstado()));

    // Export, import and print go through ConectarAcciones, which is given a lambda that shows a
    // message through MostrarError.
    ConectarAcciones<TfrmAlgoritmos>(this,
        {{sbExportar, &TfrmAlgoritmos::ExportarClick}, {sbImportar, &TfrmAlgoritmos::ImportarClick},
            {sbPrint, &TfrmAlgoritmos::ImprimirClick}},
        [this](const QString& m) { MostrarError(m); });
    // Cut, copy, paste, undo and redo call the memo's own slots directly.
    connect(sbCut, &QToolButton::clicked, DBMEAlgoritmo, &QsciScintilla::cut);
    connect(sbCopy, &QToolButton::clicked, DBMEAlgoritmo, &QsciScintilla::copy);
    connect(sbPaste, &QToolButton::clicked, DBMEAlgoritmo, &QsciScintilla::paste);
    connect(sbUndo, &QToolButton::clicked, DBMEAlgoritmo, &QsciScintilla::undo);
    connect(sbRedo, &QToolButton::clicked, DBMEAlgoritmo, &QsciScintilla::redo);
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);

    Protocolo p;
    p.DataSource = fuente;
    p.Panel = pnlDatos;
    p.KeyField = QStringLiteral("IdAlgoritmo");
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("Algoritmo");
    // The user types the algorithm key; none is generated.
    p.ClaveAutomatica = false;
    p.Navigator = DBNavigator;
    p.TabOrderNuevo = Orden(dbeDescripcion);
    p.TabOrderEditar = Orden(dbeDescripcion);
    ConectarProtocolo(*this, p, bbEdit, bbSave, bbCancel, bbDelete);
    // "Save" saves the record.
    ConectarBoton(sbSave, 'S', Qt::ControlModifier);
    // The key control shows the current record's key: the window opens showing that record.
    AbrirEnLaClaveMostrada();
}

void TfrmAlgoritmos::AbrirEscenarioActual()
{
    if (m_lista != Lista::Escenario)
        return;
    const DataSet& esc = Kit().modulo().dbdata().qryEscenarios;
    // No active, non-empty scenario query, or no current row, leaves every parameter null.
    // Compared with "=" in SQL, a null matches no row, so the list shows empty.
    const bool hay = esc.Active() && !esc.IsEmpty() && esc.RecNo() >= 0;
    const auto clave = [&](const char* campo) {
        const QVariant v = hay ? esc.Valor(esc.IndiceCampo(QString::fromLatin1(campo))) : QVariant();
        // Keys are passed as integers, so a text value such as "7" binds as 7.
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    };
    // A pending edit is the user's: the save question comes before the rows are read again
    // (Yes saves, No drops it; a save that fails keeps the edit and the rows shown).
    if (qryAlgoritmos.Editing() && !Kit().PreguntarGuardarAlSalir(this, &protocolo()))
        return;
    // Still editing here means the user chose not to save, so the edit is cancelled before the
    // query closes.
    if (qryAlgoritmos.Editing())
        qryAlgoritmos.Cancel();
    qryAlgoritmos.Close();
    qryAlgoritmos.SetParam(QStringLiteral("IdVersion"), clave("IdVersion"));
    qryAlgoritmos.SetParam(QStringLiteral("IdProyecto"), clave("IdProyecto"));
    qryAlgoritmos.SetParam(QStringLiteral("IdEscenario"), clave("IdEscenario"));
    qryAlgoritmos.Open();
}

bool TfrmAlgoritmos::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter and Tab in the script are its own lines and indents.
    if (objeto == DBMEAlgoritmo && (evento->type() == QEvent::KeyPress || evento->type() == QEvent::ShortcutOverride)) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        const int codigo = teclas::Codigo(*k);
        // Returning false before the base filter runs lets unmodified Enter and Tab reach the
        // memo. Any modifier, such as Shift+Tab, still goes to VentanaMdi::eventFilter.
        if ((codigo == teclas::Enter || codigo == teclas::Tab) && teclas::Estado(k->modifiers()) == Qt::NoModifier)
            return false;
    }
    return VentanaMdi::eventFilter(objeto, evento);
}

// ---- files and printing

void TfrmAlgoritmos::ExportarClick()
{
    // The proposed name is the description plus ".pas". When the AlGuardarArchivo hook is set, it
    // replaces the save dialog.
    const QString propuesto = dbeDescripcion->text() + QStringLiteral(".pas");
    const QString elegido = AlGuardarArchivo
        ? AlGuardarArchivo(propuesto)
        : ElegirArchivoGuardar(this, {QString(), propuesto, {QStringLiteral("Pascal file (*.pas)")}});
    // An empty choice means the save was cancelled, and nothing is written.
    if (elegido.isEmpty())
        return;
    const QString archivo = NombreExportacion(elegido);
    // Written aside and put in place only when complete.
    QSaveFile f(archivo);
    // The checks stop at the first failure. A QSaveFile that is never committed discards its
    // temporary file, so an existing file at that path is left unchanged.
    if (!f.open(QIODevice::WriteOnly) || f.write(DBMEAlgoritmo->text().toUtf8()) < 0 || !f.commit())
        throw ErrorUsuario(
            QStringLiteral("No se pudo escribir el archivo \"%1\": %2.").arg(archivo, MotivoArchivo(f, true)));
}

void TfrmAlgoritmos::ImportarClick()
{
    const QString archivo = AlAbrirArchivo
        ? AlAbrirArchivo()
        : ElegirArchivoAbrir(this,
            {QString(), QString(),
                {QStringLiteral("Archivo de Texto (*.txt)"), QStringLiteral("Object Pascal (*.pas)"),
                    QStringLiteral("All files (*.*)")}});
    if (archivo.isEmpty())
        return;
    // The file is read and checked before the memo is touched, so a failed read leaves the script
    // unchanged.
    const QString texto = LeerTextoAlgoritmo(archivo);
    const bool soloLectura = DBMEAlgoritmo->isReadOnly();
    // Read-only is lifted only for setText, then restored to its previous state.
    DBMEAlgoritmo->setReadOnly(false);
    DBMEAlgoritmo->setText(texto);
    DBMEAlgoritmo->setReadOnly(soloLectura);
}

void TfrmAlgoritmos::ImprimirClick()
{
    QsciPrinter impresora;
    // Printed lines are not wrapped, and magnification 0 prints at the editor's normal size.
    impresora.setWrapMode(QsciScintilla::WrapNone);
    impresora.setMagnification(0);
    // The AlImprimir hook, when set, replaces the print dialog, and a false result cancels;
    // otherwise printing proceeds only if the dialog is accepted.
    if (AlImprimir ? !AlImprimir() : QPrintDialog(&impresora, this).exec() != QDialog::Accepted)
        return;
    // With no range given, printRange prints the whole script.
    impresora.printRange(DBMEAlgoritmo);
}

} // namespace peln
