#include "reports/windows/listas/VentanasListas.h"

#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "reports/listas/CostoLinea.h"
#include "reports/listas/HojasInformacion.h"
#include "reports/listas/ReportesLista.h"
#include "reports/windows/visor/TfrmXlsViewer.h"
#include "reports/windows/vista/VerReporte.h"

#include <QApplication>
#include <optional>

namespace peln {

namespace {

// Restored however the work ends, exceptions included.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

} // namespace

informe::VistaPrevia* VerReporteLista(const QString& nombre, TModulo& modulo, QMdiArea* area, QWidget* padre)
{
    const ReporteLista* r = BuscarReporteLista(nombre);
    if (!r)
        throw ErrorUsuario(QStringLiteral("No existe el reporte %1.").arg(nombre));
    if (r->sentencia.isEmpty())
        return MostrarInventarioPE(area, modulo.dbdata());
    std::optional<informe::Documento> doc;
    {
        CursorEspera espera;
        doc = PrepararReporteLista(
            r->nombre, modulo.dbdata().Connection, ParametrosReporteLista(*r, modulo.dbdata(), modulo.UsuarioActual));
    }
    return informe::MostrarVista(std::move(*doc), r->titulo, nullptr, padre);
}

informe::VistaPrevia* MostrarInventarioPE(QMdiArea* area, TDBdata& dbdata)
{
    std::optional<informe::Documento> doc;
    {
        CursorEspera espera;
        doc = PrepararInventarioPE(dbdata);
    }
    return informe::MostrarVista(std::move(*doc), BuscarReporteLista(QStringLiteral("prInventarioPE"))->titulo, area);
}

QWidget* AbrirHojaInformacion(RegistroVentanas& registro, TModulo& modulo, const QString& tabla,
    const DialogosExportacion& dialogos, QWidget* padre)
{
    const HojaInformacion* hoja = BuscarHojaInformacion(tabla);
    if (!hoja)
        throw ErrorUsuario(QStringLiteral("No existe la hoja de información %1.").arg(tabla));
    if (const auto filtro = FiltroEscenarioActual(modulo.dbdata().qryEscenarios, modulo.interaccion())) {
        // The export opens its viewer in the main window's area.
        ExportarExcel(modulo.dbdata().Connection, hoja->tabla, SentenciaHoja(*hoja, *filtro), hoja->tabla,
            filtro->parametros, dialogos.guardarComo ? dialogos : DialogosEstandar(padre), padre, &registro);
    }
    return registro.MostrarVisor([]() -> QWidget* { return new TfrmXlsViewer; });
}

informe::VistaPrevia* VerCostoLinea(QMdiArea* area, TModulo& modulo)
{
    DataSet& escenarios = modulo.dbdata().qryEscenarios;
    if (!escenarios.Active())
        escenarios.Open();
    if (!UntUtilities(modulo).ExisteEscenario())
        return nullptr;
    std::optional<informe::Documento> doc;
    {
        CursorEspera espera;
        std::optional<CostoLinea> datos = CostoRedEscenarioActual(modulo);
        if (!datos)
            return nullptr;
        doc = PrepararCostoLinea(*datos);
    }
    return informe::MostrarVista(std::move(*doc), QStringLiteral("Costo Linea"), area);
}

} // namespace peln
