#include "reports/windows/analisis/TfrmExport.h"

#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/windows/DialogoArchivo.h"
#include "libro/ArchivoLibro.h"
#include "reports/analisis/Analisis.h"
#include "reports/listas/CostoLinea.h"
#include "reports/listas/ReportesLista.h"
#include "reports/windows/ApoyoInforme.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

namespace peln {

TfrmExport::TfrmExport(UntUtilities& kit, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Informacion"), QString(), parent)
    , btnGenerate(new QPushButton(QStringLiteral("Generar"), this))
{
    setObjectName(QStringLiteral("frmExport"));
    btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    Contenido()->addStretch();
    auto* panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(btnGenerate);
    Contenido()->addLayout(panel);
    resize(312, 310);
    connect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
}

QString TfrmExport::btnGenerateClick(const QString& carpeta)
{
    try {
        QString escrito, aviso, nombre;
        Libro libro;
        {
            CursorEspera espera;
            TModulo& modulo = Kit().modulo();
            DataSet& esc = modulo.dbdata().qryEscenarios;
            if (!esc.Active())
                esc.Open();
            const QVariant idProyecto = ValorActual(modulo.dbdata().qryProyectos, QStringLiteral("IdProyecto"));
            const QVariant idEscenario = ValorActual(esc, QStringLiteral("IdEscenario"));
            if (idProyecto.isNull() || idEscenario.isNull())
                throw ErrorUsuario(QStringLiteral("Debe Tener al menos un Escenario, para realizar esta operación."));
            Conexion& con = modulo.dbdata().Connection;
            libro = GenerarLibroAnalisis(con, idProyecto.toInt(), idEscenario.toInt());
            // A scenario without cost lines gives an empty workbook: the user is told why instead.
            if (libro.hojas.empty() || libro.hojas.front().filasUsadas() == 0) {
                aviso = EscenarioCalculado(con, idProyecto.toInt(), idEscenario.toInt())
                    ? QStringLiteral("El Escenario %1 no tiene costos de insumos que analizar. No se generó el libro.")
                          .arg(idEscenario.toInt())
                    : MensajeEscenarioNoCalculado(idEscenario)
                        + QStringLiteral(": no tiene costos que analizar. No se generó el libro.");
            } else if (!carpeta.isEmpty()) {
                escrito = GuardarLibro(libro, QDir(carpeta).filePath(NombreArchivoAnalisis(idProyecto.toInt())));
            } else {
                nombre = NombreArchivoAnalisis(idProyecto.toInt());
            }
        }
        // The user chooses where the workbook goes, once the wait cursor is gone.
        if (!nombre.isEmpty()) {
            const QString archivo = ElegirArchivoGuardar(this,
                {QStringLiteral("Guardar análisis del proyecto"), nombre,
                    {QStringLiteral("Archivos de Excel (*.xlsx)")}, QStringLiteral("xlsx")});
            if (archivo.isEmpty())
                return {};
            CursorEspera espera;
            escrito = GuardarLibro(libro, archivo);
        }
        // Told once the wait cursor is gone.
        if (!aviso.isEmpty()) {
            Kit().interaccion().Advertir(aviso);
            return {};
        }
        // Every build opens another viewer; earlier ones stay open.
        m_visor = AbrirEnVisor(escrito);
        return escrito;
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
    return {};
}

} // namespace peln
