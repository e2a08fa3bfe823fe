#pragma once
// The import wizard: the file and its kind, a preview of its first rows, the
// mapping of its columns to the table's columns (saved to and loaded from a
// file), and the run with a progress bar and a cancel button. Every row passes
// the normaliser before it is posted; the wizard closes when it has imported.

#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/ReglasImportacion.h"

#include <QHash>
#include <QWizard>

class QComboBox;
class QFile;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace peln {

class Conexion;

class AsistenteImportacion : public QWizard {
    Q_OBJECT
public:
    AsistenteImportacion(Conexion& con, importar::ContextoCargue contexto, QWidget* parent = nullptr);
    ~AsistenteImportacion() override;

    // The file and how to read it; the preview and the mapping follow.
    void FijarArchivo(const QString& archivo);
    importar::OpcionesLectura Opciones() const;
    // Reads the file's columns and first rows; maps by name. False (the user told) when it cannot be read.
    bool LeerVistaPrevia();
    const importar::Mapeo& Mapeo() const { return m_mapeo; }
    void FijarMapeo(const importar::Mapeo& mapeo);
    QStringList ColumnasArchivo() const { return m_columnasArchivo; }

    // Runs the import; true when it has imported (Importado). Errors are shown.
    bool Importar();
    bool Importado() const { return m_importado; }
    const importar::ResultadoPosteo& Resultado() const { return m_resultado; }
    // Stops a running import at its next progress step.
    void Cancelar() { m_cancelar = true; }

    // Shows errors; tests replace it.
    std::function<void(const QString&)> MostrarError;
    // Shows the error log of the run (its file and text); tests replace it.
    std::function<void(const QString& archivo, const QString& texto)> MostrarRegistro;
    // Shows the warnings of a run that writes no log (its count and first lines); tests replace it.
    std::function<void(const QString& texto, const QString& detalle)> MostrarAdvertencias;
    // The error log of the run; only the AOMIX wizard writes it. It is a new file,
    // "error.log" beside the imported file, or "error-2.log" and so on when that name
    // is taken (an existing file or link is never opened), or in the user's data
    // folder when the file's folder cannot take it.
    bool EscribeRegistro() const { return m_escribeRegistro; }
    // The log the last run wrote; empty before a run, when no row was refused, or when
    // none could be created (the user is told so).
    QString ArchivoRegistro() const { return m_archivoRegistro; }
    // Names tried in each folder: error.log, error-2.log ... error-MaxRegistros.log.
    static constexpr int MaxRegistros = 100;
    // What the user is told of the log: where it is, or that no name was free (empty `archivo`).
    static QString AvisoRegistro(const QString& archivo);
    // The table's columns the file names more than once, which the user maps by hand.
    const std::vector<importar::ColumnaRepetida>& Repetidas() const { return m_repetidas; }

    QLineEdit* edArchivo;
    QComboBox *cbTipo, *cbSeparador, *cbDecimal, *cbComillas, *cbCodificacion, *cbHoja;
    QLineEdit* edNulo;
    QTableWidget *tbVista, *tbMapeo;
    QPushButton *bbGuardarMapeo, *bbCargarMapeo;
    QProgressBar* pbAvance;
    QLabel* lbAvance;
    QLabel* lbRepetidas; // the mapping page's notice of columns the file repeats

protected:
    bool validateCurrentPage() override;
    void reject() override;

private:
    void elegirArchivo();
    void guardarMapeo();
    void cargarMapeo();
    void leerMapeoDeTabla();
    void mostrarMapeo();
    void tipoCambiado();
    void leerHojas();
    // The new log file, open, and its path (empty with none).
    std::unique_ptr<QFile> CrearRegistro(QString& ruta) const;
    QString AvisoRepetidas() const;

    Conexion& m_con;
    importar::ContextoCargue m_contexto;
    QString m_archivoFijado; // the file whose kind and sheets the first page shows
    QStringList m_columnasArchivo;
    QHash<QString, QString> m_columnasRechazadas; // file columns the file cannot give, with why
    importar::Mapeo m_mapeo;
    std::vector<importar::ColumnaRepetida> m_repetidas;
    importar::ResultadoPosteo m_resultado;
    bool m_importando = false;
    bool m_cancelar = false;
    bool m_importado = false;
    bool m_escribeRegistro = false;
    QString m_archivoRegistro;
};

} // namespace peln
