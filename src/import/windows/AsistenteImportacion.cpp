/*
 * A four-page Qt wizard that imports a data file into the load's table: choose the file and its
 * reading options, preview its first rows, map file columns to table columns, then run the import.
 * Opciones turns the file page's widgets into read options that both the preview and the run pass
 * to AbrirFuente. The preview fills m_columnasArchivo, m_repetidas and m_columnasRechazadas and
 * builds the automatic mapping that the mapping page shows and edits in m_mapeo.
 * validateCurrentPage drives the sequence, and Finish runs Importar, whose progress callback
 * processes events so that Cancel can set m_cancelar; refused rows may go to a newly created error
 * log.
 */
#include "AsistenteImportacion.h"

#include "data/Error.h"
#include "data/Regional.h"
#include "data/TextoNumero.h"
#include "data/schema/Esquema.h"
#include "data/windows/DialogoArchivo.h"
#include "data/windows/Numerico.h"
#include "libro/CodificacionTexto.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWizardPage>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace peln {

using namespace importar;

namespace {

// Number of data rows the preview reads. BytesCodificacion below is qint64(4) << 20, which is
// 4,194,304 bytes.
constexpr int FilasVista = 20;
// Bytes read ahead to tell a text file's encoding when it is chosen.
constexpr qint64 BytesCodificacion = qint64(4) << 20;

// Page ids given to setPage and switched on in validateCurrentPage. PaginaArchivo is the lowest
// id, so the wizard starts on it.
enum Pagina { PaginaArchivo, PaginaVista, PaginaMapeo, PaginaImportar };

} // namespace

// Builds all four pages up front and installs the dialog callbacks. MostrarError, MostrarRegistro
// and MostrarAdvertencias are member function objects, set here to message boxes. The rest of the
// class reports through them, and Importar checks the last two for being set before calling them.
AsistenteImportacion::AsistenteImportacion(Conexion& con, ContextoCargue contexto, QWidget* parent)
    : QWizard(parent)
    , m_con(con)
    , m_contexto(std::move(contexto))
{
    setObjectName(QStringLiteral("AsistenteImportacion"));
    setWindowTitle(QStringLiteral("Importar %1").arg(m_contexto.tabla.toUpper()));
    setWizardStyle(QWizard::ClassicStyle);
    // Keeps Back on the run page, so the user can return to the mapping from it.
    setOption(QWizard::NoBackButtonOnLastPage, false);
    MostrarError = [this](const QString& texto) { QMessageBox::critical(this, windowTitle(), texto); };
    MostrarRegistro = [this](const QString& archivo, const QString& texto) {
        // The box's main text names the log file, or says that none could be made. The sampled log
        // lines go into its detailed text.
        QMessageBox caja(QMessageBox::Warning, windowTitle(), AvisoRegistro(archivo), QMessageBox::Ok, this);
        caja.setDetailedText(texto);
        caja.exec();
    };
    MostrarAdvertencias = [this](const QString& texto, const QString& detalle) {
        QMessageBox caja(QMessageBox::Information, windowTitle(), texto, QMessageBox::Ok, this);
        caja.setDetailedText(detalle);
        caja.exec();
    };
    // Only the table whose name equals this literal, ignoring case, writes an error log. For other
    // tables anotar does nothing, and warnings are collected for MostrarAdvertencias instead.
    m_escribeRegistro = m_contexto.tabla.compare(QLatin1String("AOMIX"), Qt::CaseInsensitive) == 0;

    // File and its kind.
    auto* archivo = new QWizardPage;
    archivo->setTitle(QStringLiteral("Archivo de origen"));
    edArchivo = new QLineEdit;
    auto* buscar = new QPushButton(QStringLiteral("..."));
    connect(buscar, &QPushButton::clicked, this, &AsistenteImportacion::elegirArchivo);
    // editingFinished fires on focus loss as well as Enter. Comparing with m_archivoFijado keeps a
    // path already taken from being examined again, and an empty field is ignored.
    connect(edArchivo, &QLineEdit::editingFinished, this, [this] {
        if (edArchivo->text() != m_archivoFijado && !edArchivo->text().isEmpty())
            FijarArchivo(edArchivo->text());
    });
    auto* filaArchivo = new QHBoxLayout;
    filaArchivo->addWidget(edArchivo, 1);
    filaArchivo->addWidget(buscar);
    cbTipo = new QComboBox;
    // Each item carries its TipoFuente as int data. Opciones and FijarArchivo read and find types
    // by that data, not by the item's position.
    cbTipo->addItem(QStringLiteral("Texto delimitado (.csv, .txt)"), int(TipoFuente::Texto));
    cbTipo->addItem(QStringLiteral("Libro de Excel (.xlsx)"), int(TipoFuente::Xlsx));
    cbTipo->addItem(QStringLiteral("Libro de Excel 97-2003 (.xls)"), int(TipoFuente::Xls));
    cbTipo->addItem(QStringLiteral("Tabla DBF (.dbf)"), int(TipoFuente::Dbf));
    cbTipo->addItem(QStringLiteral("XML (.xml)"), int(TipoFuente::Xml));
    cbSeparador = new QComboBox;
    cbSeparador->addItem(QStringLiteral("Coma (,)"), QStringLiteral(","));
    cbSeparador->addItem(QStringLiteral("Punto y coma (;)"), QStringLiteral(";"));
    cbSeparador->addItem(QStringLiteral("Tabulador"), QStringLiteral("\t"));
    cbSeparador->addItem(QStringLiteral("Barra (|)"), QStringLiteral("|"));
    cbComillas = new QComboBox;
    cbComillas->addItem(QStringLiteral("Comilla doble (\")"), QStringLiteral("\""));
    cbComillas->addItem(QStringLiteral("Comilla simple (')"), QStringLiteral("'"));
    // "Ninguna" stores an empty string, which Opciones turns into a null QChar.
    cbComillas->addItem(QStringLiteral("Ninguna"), QString());
    cbCodificacion = new QComboBox;
    cbCodificacion->addItem(QStringLiteral("UTF-8"), int(Codificacion::Utf8));
    cbCodificacion->addItem(QStringLiteral("Windows-1252"), int(Codificacion::Windows1252));
    cbDecimal = new QComboBox;
    cbDecimal->addItem(QStringLiteral("Coma (,)"), QStringLiteral(","));
    cbDecimal->addItem(QStringLiteral("Punto (.)"), QStringLiteral("."));
    // The regional setting's separators until the user chooses the file's.
    cbDecimal->setCurrentIndex(std::max(0, cbDecimal->findData(QString(Regional::Actual().decimal))));
    // findData returns -1 for a separator that is not listed, and std::max then falls back to the
    // first item.
    cbSeparador->setCurrentIndex(std::max(0, cbSeparador->findData(QString(SeparadorLista()))));
    cbHoja = new QComboBox;
    // Default null text. In the preview, a file value equal to it, ignoring case, is shown as
    // empty. The run passes the field's text to ControlPosteo.
    edNulo = new QLineEdit(QStringLiteral("Null"));
    auto* formaArchivo = new QFormLayout(archivo);
    formaArchivo->addRow(QStringLiteral("Archivo:"), filaArchivo);
    formaArchivo->addRow(QStringLiteral("Tipo:"), cbTipo);
    formaArchivo->addRow(QStringLiteral("Separador de lista:"), cbSeparador);
    formaArchivo->addRow(QStringLiteral("Separador decimal:"), cbDecimal);
    formaArchivo->addRow(QStringLiteral("Comillas:"), cbComillas);
    formaArchivo->addRow(QStringLiteral("Codificación:"), cbCodificacion);
    formaArchivo->addRow(QStringLiteral("Hoja:"), cbHoja);
    formaArchivo->addRow(QStringLiteral("Texto nulo:"), edNulo);
    connect(cbTipo, &QComboBox::currentIndexChanged, this, &AsistenteImportacion::tipoCambiado);
    setPage(PaginaArchivo, archivo);

    // Preview.
    auto* vista = new QWizardPage;
    vista->setTitle(QStringLiteral("Vista previa"));
    tbVista = new QTableWidget;
    tbVista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(vista))->addWidget(tbVista);
    setPage(PaginaVista, vista);

    // Mapping.
    auto* mapeo = new QWizardPage;
    mapeo->setTitle(QStringLiteral("Columnas"));
    mapeo->setSubTitle(QStringLiteral("Elija la columna del archivo que llena cada columna de la tabla."));
    tbMapeo = new QTableWidget;
    tbMapeo->setColumnCount(2);
    tbMapeo->setHorizontalHeaderLabels({QStringLiteral("Columna de la tabla"), QStringLiteral("Columna del archivo")});
    tbMapeo->horizontalHeader()->setStretchLastSection(true);
    tbMapeo->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    bbGuardarMapeo = new QPushButton(QStringLiteral("&Guardar mapeo..."));
    bbCargarMapeo = new QPushButton(QStringLiteral("Ca&rgar mapeo..."));
    connect(bbGuardarMapeo, &QPushButton::clicked, this, &AsistenteImportacion::guardarMapeo);
    connect(bbCargarMapeo, &QPushButton::clicked, this, &AsistenteImportacion::cargarMapeo);
    auto* botonesMapeo = new QHBoxLayout;
    botonesMapeo->addWidget(bbGuardarMapeo);
    botonesMapeo->addWidget(bbCargarMapeo);
    botonesMapeo->addStretch();
    lbRepetidas = new QLabel;
    lbRepetidas->setObjectName(QStringLiteral("lbRepetidas"));
    lbRepetidas->setWordWrap(true);
    lbRepetidas->setStyleSheet(QStringLiteral("color: #a00000"));
    lbRepetidas->hide();
    auto* capaMapeo = new QVBoxLayout(mapeo);
    capaMapeo->addWidget(lbRepetidas);
    capaMapeo->addWidget(tbMapeo);
    capaMapeo->addLayout(botonesMapeo);
    setPage(PaginaMapeo, mapeo);

    // Run.
    auto* correr = new QWizardPage;
    correr->setTitle(QStringLiteral("Importar"));
    correr->setSubTitle(
        QStringLiteral("Pulse Importar para leer el archivo en la tabla %1.").arg(m_contexto.tabla.toUpper()));
    pbAvance = new QProgressBar;
    pbAvance->setRange(0, 1000);
    lbAvance = new QLabel;
    auto* capaCorrer = new QVBoxLayout(correr);
    capaCorrer->addWidget(pbAvance);
    capaCorrer->addWidget(lbAvance);
    capaCorrer->addStretch();
    // On the last page Finish is labelled Importar. Pressing it calls validateCurrentPage, which
    // runs the import.
    correr->setButtonText(QWizard::FinishButton, QStringLiteral("&Importar"));
    setPage(PaginaImportar, correr);
    // Sets the text-only options for the initial type. With no file chosen yet, leerHojas leaves
    // the sheet list empty and disabled.
    tipoCambiado();
}

AsistenteImportacion::~AsistenteImportacion() = default;

void AsistenteImportacion::tipoCambiado()
{
    // Separator and quotes apply only to delimited text, while the encoding choice also applies to
    // DBF files.
    const bool texto = cbTipo->currentData().toInt() == int(TipoFuente::Texto);
    cbSeparador->setEnabled(texto);
    cbComillas->setEnabled(texto);
    cbCodificacion->setEnabled(texto || cbTipo->currentData().toInt() == int(TipoFuente::Dbf));
    leerHojas();
}

void AsistenteImportacion::leerHojas()
{
    const auto tipo = static_cast<TipoFuente>(cbTipo->currentData().toInt());
    // The previous sheet name is kept, so rereading a workbook that has a sheet of that name keeps
    // the user's choice.
    const QString antes = cbHoja->currentText();
    cbHoja->clear();
    if ((tipo == TipoFuente::Xlsx || tipo == TipoFuente::Xls) && !edArchivo->text().isEmpty()) {
        try {
            // If reading the sheet names throws, the list stays empty and the sheet combo ends
            // disabled.
            cbHoja->addItems(HojasLibro(edArchivo->text(), tipo));
        } catch (...) {
            // The preview tells what is wrong with the file.
        }
        const int i = cbHoja->findText(antes);
        if (i >= 0)
            cbHoja->setCurrentIndex(i);
    }
    // A disabled sheet combo makes Opciones send no sheet name.
    cbHoja->setEnabled(cbHoja->count() > 0);
}

void AsistenteImportacion::elegirArchivo()
{
    const QString a = ElegirArchivoAbrir(this,
        {QStringLiteral("Archivo de origen"), edArchivo->text(),
            {QStringLiteral("Archivos de datos (*.csv *.txt *.xlsx *.xls *.dbf *.xml)"),
                QStringLiteral("Todos los archivos (*)")}});
    if (!a.isEmpty())
        FijarArchivo(a);
}

void AsistenteImportacion::FijarArchivo(const QString& archivo)
{
    // m_archivoFijado records the path whose type and encoding were detected, so editingFinished
    // and validateCurrentPage skip it next time.
    edArchivo->setText(archivo);
    m_archivoFijado = archivo;
    // A .txt file is switched to tab separation; other extensions keep the current separator.
    if (QFileInfo(archivo).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        cbSeparador->setCurrentIndex(cbSeparador->findData(QStringLiteral("\t")));
    // The kind its content shows (a workbook named .csv is a workbook), else its extension.
    // A change of type reads the workbook's sheets itself; reading a whole .xls once is enough.
    const TipoFuente deArchivo = TipoDeArchivo(archivo);
    // Setting a new index fires tipoCambiado, which calls leerHojas itself. For that reason
    // leerHojas is called directly only when the type is unchanged.
    const int tipo = cbTipo->findData(int(deArchivo));
    if (tipo != cbTipo->currentIndex())
        cbTipo->setCurrentIndex(tipo);
    else
        leerHojas();
    // A text file's encoding as its first bytes show it (as the viewer tells it): a file of the
    // Windows code page is offered as such rather than refused as UTF-8 that is not.
    QFile f(archivo);
    FormaTexto forma;
    // The conditions short-circuit: a non-text file is never opened, and a failed open or
    // detection leaves the encoding as it was.
    if (deArchivo == TipoFuente::Texto && f.open(QIODevice::ReadOnly) && DetectarForma(f, forma, BytesCodificacion))
        cbCodificacion->setCurrentIndex(cbCodificacion->findData(int(
            forma.codificacion == CodificacionTexto::Windows1252 ? Codificacion::Windows1252 : Codificacion::Utf8)));
    // A DBF's text fields, the same way.
    if (deArchivo == TipoFuente::Dbf)
        cbCodificacion->setCurrentIndex(cbCodificacion->findData(int(CodificacionDbf(archivo, BytesCodificacion))));
}

// Both the preview and the run call this, so they read the file the same way. Each separator and
// decimal item holds a one-character string, which at(0) takes.
OpcionesLectura AsistenteImportacion::Opciones() const
{
    OpcionesLectura o;
    o.tipo = static_cast<TipoFuente>(cbTipo->currentData().toInt());
    o.separador = cbSeparador->currentData().toString().at(0);
    const QString comillas = cbComillas->currentData().toString();
    o.comillas = comillas.isEmpty() ? QChar() : comillas.at(0);
    o.codificacion = static_cast<Codificacion>(cbCodificacion->currentData().toInt());
    o.separadorDecimal = cbDecimal->currentData().toString().at(0);
    // A sheet is named only when sheets were listed for a workbook.
    if (cbHoja->isEnabled())
        o.hoja = cbHoja->currentText();
    return o;
}

// Opens the file with the current options and records its columns, repeated names and refused
// columns. It shows up to FilasVista rows and builds the automatic mapping. It returns false after
// telling the user when the read throws or yields no data row, which keeps the wizard on the file
// page.
bool AsistenteImportacion::LeerVistaPrevia()
{
    int filas = 0;
    importar::Mapeo mapeo;
    try {
        const OpcionesLectura opciones = Opciones();
        auto fuente = AbrirFuente(edArchivo->text(), opciones);
        m_columnasArchivo = fuente->columnas();
        m_repetidas = ColumnasRepetidas(m_contexto.tabla, fuente->repetidas());
        // The automatic mapping is rebuilt on each preview. Leaving the file page again therefore
        // replaces any mapping the user edited, through FijarMapeo below.
        mapeo = MapeoAutomatico(m_contexto.tabla, m_columnasArchivo, fuente->repetidas());
        // Each mapped file column, and whether the table's column is a number.
        const Tabla* tabla = Esquema::Buscar(m_contexto.tabla);
        // If the schema has no such table, tabla is null and every mapped column counts as
        // non-numeric. fila, origen, numerica and mapeo.pares all share the index k.
        std::vector<qsizetype> origen;
        std::vector<bool> numerica;
        for (const ParMapeo& p : mapeo.pares) {
            const Columna* c = tabla ? tabla->columna(p.columna) : nullptr;
            // indexOf gives -1 for a mapped name that is not among the file's columns, and later
            // loops skip negative indexes.
            origen.push_back(m_columnasArchivo.indexOf(p.archivo));
            numerica.push_back(c
                && (c->tipo == Tipo::Entero || c->tipo == Tipo::EnteroCorto || c->tipo == Tipo::Real
                    || c->tipo == Tipo::Moneda));
        }
        // The rows pass the normaliser as the import passes them, so that the numbers show
        // as they will be stored.
        Normalizador normalizador(m_con, m_contexto);
        normalizador.FijarSeparadorDecimal(opciones.separadorDecimal);
        normalizador.Disponer(ColumnasMapeadas(mapeo));
        const QString nulo = edNulo->text().trimmed();
        // clear() also removes the header items, so the labels are set again next, before the
        // rejected columns are marked.
        tbVista->clear();
        tbVista->setColumnCount(static_cast<int>(m_columnasArchivo.size()));
        tbVista->setHorizontalHeaderLabels(m_columnasArchivo);
        // A column the file cannot give is marked with why; mapping it stops the import.
        m_columnasRechazadas.clear();
        for (int c = 0; c < m_columnasArchivo.size(); ++c) {
            if (fuente->rechazoColumna(c).isEmpty())
                continue;
            m_columnasRechazadas.insert(m_columnasArchivo[c], MensajeColumnaRechazada(*fuente, c));
            // setHorizontalHeaderLabels has just created an item for each column, so this lookup
            // finds one for every c.
            QTableWidgetItem* h = tbVista->horizontalHeaderItem(c);
            h->setForeground(Qt::red);
            h->setToolTip(m_columnasRechazadas.value(m_columnasArchivo[c]));
        }
        tbVista->setRowCount(0);
        QStringList valores;
        // The count is tested before Siguiente, so at most FilasVista rows are read. filas ends as
        // the number of rows shown.
        for (int f = 0; f < FilasVista && fuente->Siguiente(valores); ++f) {
            filas = f + 1;
            tbVista->insertRow(f);
            // The vertical header shows the row number the source reports, not the table's own row
            // index.
            auto* cabecera = new QTableWidgetItem(QString::number(fuente->filaVisible()));
            if (!fuente->rechazo().isEmpty()) {
                cabecera->setForeground(Qt::red);
                cabecera->setToolTip(QStringLiteral("Esta fila se rechazará: %1.").arg(fuente->rechazo()));
            }
            tbVista->setVerticalHeaderItem(f, cabecera);
            // Raw values are shown as read. Numeric cells that pass the checks are rewritten
            // below.
            for (int c = 0; c < valores.size(); ++c)
                tbVista->setItem(f, c, new QTableWidgetItem(valores[c]));
            FilaImportada fila(origen.size());
            for (std::size_t k = 0; k < origen.size(); ++k) {
                // A mapped column that is missing from the file, or that lies beyond this row's
                // values, yields an empty string.
                const QString v = origen[k] >= 0 && origen[k] < valores.size() ? valores[origen[k]] : QString();
                // With the text "Null", both "NULL" and "null" become empty. A blank null field
                // makes no value count as null.
                fila[k] = !nulo.isEmpty() && v.compare(nulo, Qt::CaseInsensitive) == 0 ? QString() : v;
            }
            // Rows that the source or the normaliser refuses keep their raw cells, without
            // per-cell checks.
            if (!fuente->rechazo().isEmpty() || !normalizador.Normalizar(fila))
                continue;
            for (std::size_t k = 0; k < origen.size(); ++k) {
                QTableWidgetItem* item = origen[k] >= 0 ? tbVista->item(f, int(origen[k])) : nullptr;
                if (!item)
                    continue;
                const QString& v = fila[k];
                // What the posting will refuse is marked with its reason, as the file has it.
                const QString rechazo
                    = RechazoValor(m_contexto.tabla, mapeo.pares[k].columna, v, opciones.separadorDecimal);
                if (!rechazo.isEmpty()) {
                    item->setForeground(Qt::red);
                    item->setToolTip(QStringLiteral("%1 La fila se rechazará.").arg(rechazo));
                    continue;
                }
                if (!numerica[k])
                    continue;
                // Plain digits, as stored: grouping would make a refused "1.234" look like 1234.
                bool ok = false;
                // An empty value leaves ok false, so the cell shows blank. Otherwise the value is
                // parsed with the file's separator and redisplayed with the regional one; "1234,5"
                // read with ',' is shown as the same number in regional form.
                const double x = v.isEmpty() ? 0.0 : TextoANumeroAgrupado(v, opciones.separadorDecimal, &ok);
                item->setText(ok ? TextoNumero(x, Regional::Actual().decimal) : QString());
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    } catch (...) {
        // Whatever stops the read (memory exhausted included) is told, naming the file.
        MostrarError(ErrorDeLectura(edArchivo->text()).texto());
        return false;
    }
    // A file of its header alone has nothing to load.
    if (filas == 0) {
        MostrarError(QStringLiteral("El archivo \"%1\" no tiene filas de datos, solo la fila de nombres de columna.")
                         .arg(QDir::toNativeSeparators(edArchivo->text())));
        return false;
    }
    // The mapping and the repeated-column notice change only after a successful read.
    FijarMapeo(mapeo);
    lbRepetidas->setText(AvisoRepetidas());
    lbRepetidas->setVisible(!m_repetidas.empty());
    return true;
}

QString AsistenteImportacion::AvisoRepetidas() const
{
    QStringList lineas;
    // One line per repeated name, giving how many file columns share it, their names, and the
    // table column the user must fill.
    for (const ColumnaRepetida& c : m_repetidas)
        lineas << QStringLiteral("El archivo trae %1 columnas con el nombre %2 (%3): elija cuál llena la columna %4.")
                      .arg(c.archivo.size())
                      .arg(c.archivo.front(), c.archivo.join(QStringLiteral(", ")), c.columna);
    return lineas.join(u'\n');
}

void AsistenteImportacion::FijarMapeo(const importar::Mapeo& mapeo)
{
    m_mapeo = mapeo;
    // The stored copy goes through OrdenarMapeo before the table is rebuilt from it.
    OrdenarMapeo(m_mapeo);
    mostrarMapeo();
}

void AsistenteImportacion::mostrarMapeo()
{
    // One row per mappable table column, each with a combo of an empty entry followed by the
    // file's columns. Index 0 means the column is unmapped.
    const QStringList columnas = ColumnasMapeables(m_contexto.tabla);
    tbMapeo->setRowCount(static_cast<int>(columnas.size()));
    for (int f = 0; f < columnas.size(); ++f) {
        auto* item = new QTableWidgetItem(columnas[f]);
        item->setFlags(Qt::ItemIsEnabled);
        tbMapeo->setItem(f, 0, item);
        auto* combo = new QComboBox;
        combo->addItem(QString());
        combo->addItems(m_columnasArchivo);
        // When the mapped file column is not in the combo, findText gives -1 and the combo shows
        // no entry.
        for (const ParMapeo& p : m_mapeo.pares)
            if (p.columna == columnas[f])
                combo->setCurrentIndex(combo->findText(p.archivo));
        // Connected after the initial index is set, so filling the table does not trigger it. Any
        // later change rebuilds m_mapeo from every row.
        connect(combo, &QComboBox::currentIndexChanged, this, &AsistenteImportacion::leerMapeoDeTabla);
        tbMapeo->setCellWidget(f, 1, combo);
    }
}

void AsistenteImportacion::leerMapeoDeTabla()
{
    // Rebuilds the whole mapping from the combos rather than patching one pair. Index 0 is the
    // empty entry and maps nothing.
    importar::Mapeo m{m_contexto.tabla, {}};
    for (int f = 0; f < tbMapeo->rowCount(); ++f) {
        const auto* combo = qobject_cast<QComboBox*>(tbMapeo->cellWidget(f, 1));
        if (combo && combo->currentIndex() > 0)
            m.pares.push_back({tbMapeo->item(f, 0)->text(), combo->currentText()});
    }
    m_mapeo = m;
}

void AsistenteImportacion::guardarMapeo()
{
    const QString a = ElegirArchivoGuardar(this,
        {QStringLiteral("Guardar mapeo"), m_contexto.tabla.toUpper() + QStringLiteral(".map"),
            {QStringLiteral("Mapeos (*.map)"), QStringLiteral("Todos los archivos (*)")}});
    if (a.isEmpty())
        return;
    try {
        // Only ErrorUsuario is caught and shown here.
        GuardarMapeo(m_mapeo, a);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

void AsistenteImportacion::cargarMapeo()
{
    const QString a = ElegirArchivoAbrir(this,
        {QStringLiteral("Cargar mapeo"), QString(),
            {QStringLiteral("Mapeos (*.map)"), QStringLiteral("Todos los archivos (*)")}});
    if (a.isEmpty())
        return;
    try {
        QStringList omitidas;
        // The omitted names are the mapping's columns that are not in the file, and they are
        // listed to the user after the mapping is shown.
        FijarMapeo(CargarMapeo(a, m_contexto.tabla, m_columnasArchivo, &omitidas));
        if (!omitidas.isEmpty())
            QMessageBox::information(this, windowTitle(),
                QStringLiteral("Estas columnas del mapeo no están en el archivo y se omitieron:\n%1")
                    .arg(omitidas.join(u'\n')));
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

bool AsistenteImportacion::validateCurrentPage()
{
    // Returning false keeps the wizard on the current page. The preview page needs no check.
    switch (currentId()) {
    case PaginaArchivo:
        if (edArchivo->text().isEmpty()) {
            MostrarError(QStringLiteral("Elija el archivo que desea importar."));
            return false;
        }
        // A path typed in is taken as one chosen: its kind by its content.
        if (edArchivo->text() != m_archivoFijado)
            FijarArchivo(edArchivo->text());
        return LeerVistaPrevia();
    case PaginaMapeo:
        if (m_mapeo.pares.empty()) {
            MostrarError(QStringLiteral("Asigne al menos una columna del archivo a una columna de la tabla."));
            return false;
        }
        // A file column the preview marked as unreadable may not be mapped; the first such column
        // found is reported.
        for (const ParMapeo& p : m_mapeo.pares)
            if (m_columnasRechazadas.contains(p.archivo)) {
                MostrarError(m_columnasRechazadas.value(p.archivo));
                return false;
            }
        // A column the file names twice is never taken by guess.
        for (const ColumnaRepetida& c : m_repetidas)
            if (std::none_of(m_mapeo.pares.begin(), m_mapeo.pares.end(),
                    [&](const ParMapeo& p) { return p.columna == c.columna; })) {
                // Raised when any repeated name's table column is left unmapped. The notice lists
                // every repeated name, not only that one.
                MostrarError(AvisoRepetidas());
                return false;
            }
        return true;
    case PaginaImportar:
        return Importar();
    default:
        return true;
    }
}

// Runs the whole import with m_mapeo and reports progress through control.avance. It returns true
// only when rows were read and the run was neither cancelled nor stopped by an exception.
bool AsistenteImportacion::Importar()
{
    // Re-entry guard, since the progress callback processes events while a run is in progress.
    if (m_importando)
        return false;
    m_importando = true;
    m_cancelar = false;
    // Back and Finish are disabled during the run, but Cancel stays live so reject can set
    // m_cancelar.
    for (QWizard::WizardButton b : {QWizard::BackButton, QWizard::FinishButton})
        if (button(b))
            button(b)->setEnabled(false);
    lbAvance->setText(QStringLiteral("Importando..."));
    // The error log of the run, created with the first refused row (a run without
    // one leaves no file); only its first lines are kept to show.
    std::unique_ptr<QFile> registro;
    QString muestra, avisos;
    int lineas = 0, mostrados = 0;
    m_archivoRegistro.clear();
    m_resultado = {};
    // The log file is created on the first line only, and the first 100 lines are kept in muestra
    // for the message box. If CrearRegistro finds no name, lines are still counted and sampled but
    // not written, and m_archivoRegistro stays empty.
    const auto anotar = [&](const QString& linea) {
        if (!m_escribeRegistro)
            return;
        if (lineas == 0)
            registro = CrearRegistro(m_archivoRegistro);
        if (registro)
            registro->write(linea.toUtf8() + '\n');
        if (++lineas <= 100)
            muestra += linea + u'\n';
    };
    try {
        auto fuente = AbrirFuente(edArchivo->text(), Opciones());
        Normalizador normalizador(m_con, m_contexto);
        ControlPosteo control;
        control.separadorDecimal = Opciones().separadorDecimal;
        control.textoNulo = edNulo->text();
        if (m_escribeRegistro)
            control.error = [&](qint64 fila, const QString& motivo, const DisposicionFila& columnas,
                                const FilaImportada& valores) {
                // The mapped columns, and those the normaliser wrote.
                QStringList campos;
                // Columns below mapeadas() are always listed, even when empty. The normaliser's
                // extra columns are listed only when they hold a value, so an empty mapped A and a
                // derived C of "7" give "A=; C=7".
                for (std::size_t k = 0; k < valores.size(); ++k)
                    if (k < columnas.mapeadas() || !valores[k].isEmpty())
                        campos << columnas.nombre(k) + u'=' + valores[k];
                anotar(QStringLiteral("Fila %1: %2\t%3").arg(fila).arg(motivo, campos.join(QStringLiteral("; "))));
            };
        // A warning goes to the log; a format without one shows the first ones at the end.
        control.advertencia = [&](qint64 fila, const QString& aviso) {
            // Warnings go to the log for a table that writes one. Otherwise the first 100 are kept
            // for MostrarAdvertencias.
            const QString linea = QStringLiteral("Fila %1: advertencia: %2").arg(fila).arg(aviso);
            if (m_escribeRegistro)
                anotar(linea);
            else if (++mostrados <= 100)
                avisos += linea + u'\n';
        };
        control.avance = [this](qint64 filas, double avance) {
            // avance is scaled by 1000 to the bar's range, so 0.25 shows 250.
            pbAvance->setValue(static_cast<int>(avance * 1000));
            lbAvance->setText(QStringLiteral("Filas leídas: %1").arg(filas));
            // processEvents lets a Cancel click reach reject during the run. Returning false then
            // tells PostearFilas to stop.
            QApplication::processEvents();
            return !m_cancelar;
        };
        m_resultado = PostearFilas(m_con, m_contexto, *fuente, m_mapeo, normalizador, control);
        m_importado = !m_resultado.cancelado;
        // A run that read no rows counts as not imported.
        if (m_importado && m_resultado.leidas == 0) {
            // Nothing to validate, accept or save.
            m_importado = false;
            MostrarError(QStringLiteral("El archivo \"%1\" no tiene filas de datos; no se importó nada.")
                             .arg(QDir::toNativeSeparators(edArchivo->text())));
        }
    } catch (...) {
        // Whatever stops the run (memory exhausted included) is told, naming the file.
        const QString texto = ErrorDeLectura(edArchivo->text()).texto();
        // The error is logged as well, which creates the log file if nothing had been logged yet.
        m_importado = false;
        anotar(texto);
        MostrarError(texto);
    }
    // Closing writes out the log before its path is shown. lineas counts lines even when no file
    // opened, so the user still sees the sample, and AvisoRegistro explains the empty path.
    if (registro)
        registro->close();
    // Where the refused rows went, or that no file could take them.
    if (lineas > 0 && MostrarRegistro)
        MostrarRegistro(m_archivoRegistro, muestra);
    // Filled only for tables without a log; with a log, warnings are already in muestra.
    if (m_importado && !avisos.isEmpty() && MostrarAdvertencias)
        MostrarAdvertencias(QStringLiteral("%1 fila(s) se guardaron con una advertencia por un valor negativo.")
                                .arg(m_resultado.advertencias),
            avisos);
    m_importando = false;
    for (QWizard::WizardButton b : {QWizard::BackButton, QWizard::FinishButton})
        if (button(b))
            button(b)->setEnabled(true);
    lbAvance->setText(m_resultado.cancelado ? QStringLiteral("Importación cancelada.") : QString());
    // A cancelled run closes the wizard through the base reject, skipping the override's Cancel
    // handling.
    if (m_resultado.cancelado)
        QWizard::reject();
    return m_importado;
}

// Tries the source file's folder and then the application's local data folder. In each it tries
// the names error.log, error-2.log, … up to error-MaxRegistros.log. It returns the opened file
// with ruta set, or null with ruta empty.
std::unique_ptr<QFile> AsistenteImportacion::CrearRegistro(QString& ruta) const
{
    ruta.clear();
    // Beside the imported file when its folder can be written, else in the user's data folder.
    QStringList carpetas;
    const QFileInfo origen(edArchivo->text());
    // The source folder is listed only if it exists. Whether it can be written is found when open
    // fails.
    if (!edArchivo->text().isEmpty() && QFileInfo(origen.absolutePath()).isDir())
        carpetas << origen.absolutePath();
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!datos.isEmpty() && QDir().mkpath(datos))
        carpetas << datos;
    for (const QString& carpeta : carpetas) {
        const QDir dir(carpeta);
        for (int n = 1; n <= MaxRegistros; ++n) {
            const QString nombre = n == 1 ? QStringLiteral("error.log") : QStringLiteral("error-%1.log").arg(n);
            const QString candidata = dir.filePath(nombre);
            // Only a file created here and now: an existing name, a symbolic link
            // included (even one that points nowhere), is left alone and the next name tried.
            const int fd = ::open(
                QFile::encodeName(candidata).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // EEXIST or ELOOP means the name is taken, so the next number is tried. Any other
            // error abandons this folder for the next one.
            if (fd < 0) {
                if (errno == EEXIST || errno == ELOOP)
                    continue;
                break; // this folder cannot take it
            }
            auto f = std::make_unique<QFile>();
            // AutoCloseHandle hands fd to the QFile. If QFile cannot take it, the descriptor is
            // closed here and the folder is given up.
            if (!f->open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                break;
            }
            ruta = candidata;
            return f;
        }
    }
    return nullptr;
}

// An empty path means CrearRegistro found no free name in either folder, so the text says the
// detail is shown in the box instead.
QString AsistenteImportacion::AvisoRegistro(const QString& archivo)
{
    if (archivo.isEmpty())
        return QStringLiteral(
            "Filas no importadas o con advertencias. No se pudo escribir el registro de errores: no hay un nombre "
            "libre (error.log a error-%1.log) junto al archivo ni en la carpeta de datos del "
            "usuario; el detalle se muestra aquí.")
            .arg(MaxRegistros);
    return QStringLiteral("Filas no importadas o con advertencias; el detalle está en %1")
        .arg(QDir::toNativeSeparators(archivo));
}

void AsistenteImportacion::reject()
{
    // While the import runs, Cancel stops it; the run then rolls back and closes the wizard.
    if (m_importando) {
        m_cancelar = true;
        return;
    }
    // Outside a run, Cancel closes the wizard normally.
    QWizard::reject();
}

} // namespace peln
