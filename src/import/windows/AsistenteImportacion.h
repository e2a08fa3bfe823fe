#pragma once
// The import wizard: the file and its kind, a preview of its first rows, the
// mapping of its columns to the table's columns (saved to and loaded from a
// file), and the run with a progress bar and a cancel button. Every row passes
// the normaliser before it is posted; the wizard closes when it has imported.

#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/ReglasImportacion.h"

#include <QWizard>

class QComboBox;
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
    // The error log "error.log", beside the imported file (or in the temporary
    // folder when that one cannot be written); only the AOMIX wizard writes it.
    bool EscribeRegistro() const { return m_escribeRegistro; }
    QString ArchivoRegistro() const;

    QLineEdit* edArchivo;
    QComboBox *cbTipo, *cbSeparador, *cbDecimal, *cbComillas, *cbCodificacion, *cbHoja;
    QLineEdit* edNulo;
    QTableWidget *tbVista, *tbMapeo;
    QPushButton *bbGuardarMapeo, *bbCargarMapeo;
    QProgressBar* pbAvance;
    QLabel* lbAvance;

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

    Conexion& m_con;
    importar::ContextoCargue m_contexto;
    QStringList m_columnasArchivo;
    importar::Mapeo m_mapeo;
    importar::ResultadoPosteo m_resultado;
    bool m_importando = false;
    bool m_cancelar = false;
    bool m_importado = false;
    bool m_escribeRegistro = false;
};

} // namespace peln
