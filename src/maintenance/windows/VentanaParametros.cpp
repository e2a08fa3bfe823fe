#include "VentanaParametros.h"

#include "data/DBdata.h"
#include "data/Error.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/RegistroVentanas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <algorithm>

namespace peln {

namespace {

constexpr int AnchoVentana = 536;
constexpr int AltoMaximo = 640;
constexpr int Sangria = 12;

} // namespace

const std::vector<DefinicionParametros>& VentanasParametros()
{
    using E = EditorParametro;
    static const std::vector<DefinicionParametros> lista = {
        {"TParamCXForm", "Párametros de Conmutación", "", 1, 270, false,
            {
                {"FactorInversionesCXControl", "Factor de Inversiones Control (CX) %:", true, E::Numero},
                {"FactorInversionesCXFuerza", "Factor de Inversiones Fuerza (CX) %:", true, E::Numero},
                {"FactorInversionesCXMDF", "Factor de Inversiones MDF (CX) %:", false, E::Numero},
                {"PotenciaPorAbonado", "Potencia Por Abonado (Vatios):", false, E::Numero},
                {"VoltajeCentrales", "Voltaje de Centrales (Voltios):", false, E::Numero},
                {"CorrienteRecarga", "Corriente de Recarga (Amperios):", false, E::Numero},
                {"ReservaDeCorriente", "Reserva de Corriente (Amperios):", false, E::Numero},
                {"idEquipoCX", "Identificador del Equipo de Conmutación (CX):", false, E::Texto},
                {"PorcReservaTecnicaCX", "Porcentaje de Reserva Técnica (CX):", false, E::Numero},
                {"RelacInversionTerrenoAOficCen", "Relación de Inversión de Terreno a Oficina Central:", false,
                    E::Numero},
                {"RelacInversionEdificioAOficCen", "Relación de Inversión de Edificio a Oficina Central:", false,
                    E::Numero},
                {"RelacCostosIngInstAInversionCX", "Relación de Costos de Ing. e Inst. a Inversión (CX):", true,
                    E::Numero},
                {"RelacCostosEqFuerzaOtrosACX", "Relación de Costos de Equipo de Fuerza a Otros (CX):", true,
                    E::Numero},
            }},
        {"TParamPEForm", "Párametros de Planta Externa", "proyecto.chm::/kovi/para_plant_ext.htm", 2, 278, false,
            {
                {"ProcesarGeneracionPares", "Generar Pares Metro en Calculo", false, E::SiNo},
                {"PorcRedAereaPostes_DS", "Porcentaje de Red Aerea Postes (DS):", true, E::Numero},
                {"PorcRedAereaMural_DS", "Porcentaje de Red Aerea Mural (DS):", true, E::Numero},
                {"PorcRedAereaPostes_S", "Porcentaje de Red Aerea Postes (S):", true, E::Numero},
                {"PorcRedAereaMural_S", "Porcentaje de Red Aerea Mural (S):", true, E::Numero},
                {"PorcOcupacionStrips", "Porcentaje de Ocupación  de Strips:", false, E::Numero},
                {"PorcOcupacionCajas", "Porcentaje de Ocupación de Cajas:", false, E::Numero},
                {"idRedAereaPostesTipica", "identificador de Red Aerea Postes Típica:", false, E::Texto},
                {"idRedAereaMuralTipica", "Identificador de Red Aerea Mural Típica:", false, E::Texto},
                {"idInstalacionesPostes", "Identificador de Instalaciones Postes:", false, E::Texto},
                {"idInstalacionesMural", "Identificador de Instalaciones Murales:", false, E::Texto},
                {"PorcCanDir", "Porcentaje de Canalización Directa:", true, E::Numero},
                {"DistPromEntrCam_RP_RD", "Distancia Promedio entre Cámara (RP_RD) (metros):", false, E::Numero},
                {"DistPromEntrCamSec", "Distancia Promedio entre Cámaras (SEC) (metros):", false, E::Numero},
                {"CapacidadCablePromPrim", "Capacidad Cable Promedio Primaria (pares):", false, E::Numero},
                {"CapacidadCablePromSec", "Capacidad Cable Promedio Secundaria (pares) :", false, E::Numero},
                {"NumDuctosMinPrim", "Número Mínimo de Ductos en Primaria:", false, E::Numero},
                {"NumDuctosSecA", "Número de Ductos en Secundaria (A):", false, E::Numero},
                {"NumDuctosSecB", "Número de Ductos en Secundaria (B):", false, E::Numero},
                {"NumDuctosMinSec", "Número Mínimo de Ductos en Secundaria:", false, E::Numero},
                {"idItemInalambrica", "Identificador de ítem Inalámbrica:", false, E::Texto},
            }},
        {"TParamTRForm", "Párametros de Tráfico", "proyecto.chm::/kovi/para_traf.htm", 3, 284, false,
            {
                {"ModoTrafico", "Modo de Tráfico:", false, E::ModoTrafico},
                {"PorcTrafLocal", "Porcentaje de Tráfico Local:", true, E::Numero},
                {"PorcTrafHaciaOtrasRedes", "Porcentaje de Tráfico hacia otras Redes:", true, E::Numero},
                {"PorcTrafHaciaOtrasCentrales", "Porcentaje de Tráfico hacia otras Centrales:", true, E::Numero},
                {"PorcTrafHaciaCentralesTande", "Porcentaje de Tráfico hacia Centrales Tándem:", true, E::Numero},
                {"PorcTrafDirectoHaciaOtrasCe", "Porcentaje de Tráfico Directo hacia otras Centrales:", true,
                    E::Numero},
                {"PorcAbonadosResPorCentral", "Porcentaje de Abonados Residenciales por Central:", true, E::Numero},
                {"PorcAbonadosComercPorCentral", "Porcentaje de Abonados Comerciales por Central:", true, E::Numero},
                {"TrafPromPorAbonado", "Tráfico Promedio por Abonado (Erlangs):", false, E::Numero},
                {"TrafPromAbonRes", "Tráfico Promedio Abonado Residencial (Erlangs):", false, E::Numero},
                {"TrafPromAbonNoRes", "Tráfico Promedio Abonado No Residencial (Erlangs):", false, E::Numero},
                {"VelocidadEnlace", "Velocidad de Enlace (bps):", false, E::Numero},
                {"MSUporLlamada", "MSU por Llamada:", false, E::Numero},
                {"LongitudPromedioMensaje", "Longitud Promedio  del Mensaje (bits):", false, E::Numero},
                {"PorcUsoEnlaceSenalizacion7", "Porcentaje de Uso de Enlace Señalización 7:", true, E::Numero},
                {"PorcLineasServicioANumLineasEq", "Porcentaje de Líneas en Servicio a No. Líneas Equiv:", true,
                    E::Numero},
                {"PorcTrafCursadoEnHoraPico", "Porcentaje de Tráfico Cursado en Hora Pico:", true, E::Numero},
                {"ProbabilidadPerdida", "Probabilidad de Pérdida:", false, E::Numero},
                {"ProbabilidadPerdidaRutaDir", "Probabilidad de Pérdida en Ruta Directa:", false, E::Numero},
                {"ProbabilidadPerdidaRutaTan", "Probabilidad de Pérdida en Ruta Tándem:", false, E::Numero},
                {"DuracPromUnaLlamada", "Duración Promedio de una Llamada (Segundos):", false, E::Numero},
                {"PorcIntentosLlamadaExitosos", "Porcentaje de Intentos Llamada Exitosos:", false, E::Numero},
                {"DuracPromUnaLlamadaTasada", "Duración Promedio de una Llamada Tasada (Segundos):", false, E::Numero},
                {"NumPromImpulsosTasacionPorLlam", "Número Promedio de Impulsos Tasación por Llamada:", true,
                    E::Numero},
                {"NumPromMinPorImpulsoTasacion", "Número Promedio de Minutos por Impulso Tasación:", true, E::Numero},
                {"NumMinUnImpulsoTasacionYSig", "Número Mínimo un Impulso Tasación y Siguiente:", true, E::Numero},
                {"MetodoImportacionTR", "Método de Importación de Tráficos (0=vigente, 1=revisado)", false, E::Numero},
            }},
        {"TParamTXForm", "Párametros de Transmisión", "proyecto.chm::/kovi/para_trans.htm", 4, 270, false,
            {
                {"DistanciaMaximaEntreCentrales", "Distancia Máxima Entre Centrales (Km):", false, E::Numero},
                {"idProveedorTX", "Identificación del Proveedor de Sist.de Transmisión:", false, E::Numero},
                {"TipoTecnologiaTX", "Tipo de Tecnología (TX):", false, E::Tecnologia},
                {"FactorUtilizacionCableTX", "Factor de Utilización de Cable (TX) %:", false, E::Numero},
                {"FactorOcupacCanalizTX", "Factor de Ocupación de Canalizaciones (TX) %:", false, E::Numero},
                {"FactorInversionesAdicTX", "Factor de Inversiones Adicionales (TX) %:", true, E::Numero},
                {"NumMinimoNodos", "Número Minimo de Nodos (TX):", false, E::Numero},
                {"NumMaximoNodos", "Número Máximo de Nodos (TX):", false, E::Numero},
                {"FactorLE", "Factor LE:", false, E::Numero},
            }},
        {"TParamCapexOpexForm", "Párametros de CAPEX-OPEX", "proyecto.chm::/kovi/para_capex.htm", 5, 270, true,
            {
                {"HorizonteProyeccion", "Horizonte de Proyección:", false, E::Numero},
                {"PorcCrecimientoGeometricoAnual", "Crecimiento Geometrico Anual:", false, E::Numero},
                {"WACC", "WACC (Tasa de Descuento):", false, E::Numero},
                {"TarifaImpuestoRenta", "Tarifa de Impuesto de Renta:", false, E::Numero},
                {"TasaCambio", "Tasa de Cambio:", false, E::Numero},
            }},
    };
    return lista;
}

const DefinicionParametros* BuscarVentanaParametros(const QString& clase)
{
    for (const DefinicionParametros& d : VentanasParametros())
        if (d.clase.compare(clase, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

VentanaParametros::VentanaParametros(UntUtilities& kit, const DefinicionParametros& definicion, QWidget* parent)
    : VentanaMdi(kit, definicion.titulo, definicion.temaAyuda, parent)
    , m_def(definicion)
    , m_ds(kit.modulo().mainData().DataSetsParametros().at(definicion.numero))
{
    setObjectName(definicion.clase);
    DataSource* fuente = kit.modulo().DS(QStringLiteral("DSParametros%1").arg(definicion.numero));

    wwDataInspector1 = new QTableWidget(static_cast<int>(m_def.filas.size()), 2, this);
    wwDataInspector1->setObjectName(QStringLiteral("wwDataInspector1"));
    wwDataInspector1->horizontalHeader()->hide();
    wwDataInspector1->verticalHeader()->hide();
    wwDataInspector1->horizontalHeader()->setStretchLastSection(true);
    wwDataInspector1->setSelectionMode(QAbstractItemView::NoSelection);
    wwDataInspector1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int fila = 0;
    for (const FilaParametro& f : m_def.filas) {
        auto* titulo = new QTableWidgetItem(f.titulo);
        titulo->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        titulo->setFlags(Qt::ItemIsEnabled);
        wwDataInspector1->setItem(fila, 0, titulo);
        QWidget* editor = nullptr;
        ControlDatos* control = nullptr;
        switch (f.editor) {
        case EditorParametro::Texto: {
            auto* e = new EditDatos(wwDataInspector1);
            editor = e;
            control = e;
            break;
        }
        case EditorParametro::Numero: {
            auto* e = new EditNumerico(wwDataInspector1);
            editor = e;
            control = e;
            break;
        }
        case EditorParametro::SiNo:
        case EditorParametro::Tecnologia: {
            auto* c = new ComboDatos(wwDataInspector1);
            if (f.editor == EditorParametro::SiNo) {
                c->AgregarOpcion(QStringLiteral("NO"), 0);
                c->AgregarOpcion(QStringLiteral("SI"), 1);
            } else {
                c->AgregarOpcion(QStringLiteral("SDH"), QStringLiteral("SDH"));
                c->AgregarOpcion(QStringLiteral("PDH"), QStringLiteral("PDH"));
            }
            editor = c;
            control = c;
            break;
        }
        case EditorParametro::ModoTrafico: {
            auto* b = new BusquedaDatos(wwDataInspector1);
            b->SetOrigen(
                &kit.modulo().mainData().ModosTrafico, QStringLiteral("ModoTrafico"), QStringLiteral("Descripcion"));
            editor = b;
            control = b;
            break;
        }
        }
        editor->setObjectName(f.columna);
        control->SetDataField(f.columna);
        control->SetDataSource(fuente);
        // Read-only rows show their value and cannot take the focus or a change.
        editor->setEnabled(!f.soloLectura);
        editor->installEventFilter(this);
        wwDataInspector1->setCellWidget(fila, 1, editor);
        ++fila;
    }
    Contenido()->addWidget(wwDataInspector1, 1);

    auto* barra = new QWidget(this);
    auto* capa = new QHBoxLayout(barra);
    DBEditBtns = m_def.navegadorAvanzado ? new NavegadorAvanzado(barra) : new Navegador(barra);
    DBEditBtns->setObjectName(QStringLiteral("DBEditBtns"));
    DBEditBtns->SetBotonesVisibles(
        {BotonNavegador::Editar, BotonNavegador::Grabar, BotonNavegador::Cancelar, BotonNavegador::Refrescar});
    DBEditBtns->SetDataSource(fuente);
    capa->addWidget(DBEditBtns);
    capa->addStretch(1);
    bbAyuda = new QPushButton(QStringLiteral("&Ayuda"), barra);
    bbAyuda->setObjectName(QStringLiteral("bbAyuda"));
    bbSalir = new QPushButton(QStringLiteral("&Salir"), barra);
    bbSalir->setObjectName(QStringLiteral("bbSalir"));
    capa->addWidget(bbAyuda);
    capa->addWidget(bbSalir);
    Contenido()->addWidget(barra);
    if (!m_def.temaAyuda.isEmpty())
        connect(bbAyuda, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    // The save question is asked as the window closes.
    connect(bbSalir, &QPushButton::clicked, this, &QWidget::close);

    // A scenario without its parameters row has nothing to edit: no row is started here.
    m_ds->BeforeInsert = [](DataSet&) {
        throw ErrorUsuario(QStringLiteral("El escenario no tiene cargados sus parámetros generales: no hay nada que "
                                          "editar."));
    };
    FormCreate();
}

VentanaParametros::~VentanaParametros()
{
    // Each parameter window closes only its own data set; the whole row and the traffic modes stay.
    if (!m_ds)
        return;
    m_ds->BeforeInsert = nullptr;
    if (!m_ds->Editing())
        m_ds->Close();
}

QVariantList VentanaParametros::claveActual() const
{
    const DataSet& esc = Kit().modulo().dbdata().qryEscenarios;
    const bool hay = esc.Active() && !esc.IsEmpty() && esc.RecNo() >= 0;
    QVariantList claves;
    for (const char* c : {"IdVersion", "IdProyecto", "IdEscenario"}) {
        const int i = hay ? esc.IndiceCampo(QString::fromLatin1(c)) : -1;
        claves << (i >= 0 ? esc.Valor(i) : QVariant());
    }
    return claves;
}

void VentanaParametros::nombrarEscenario()
{
    const DataSet& esc = Kit().modulo().dbdata().qryEscenarios;
    const QVariant id = m_ds->Param(QStringLiteral("idEscenario"));
    const int campo = esc.Active() && esc.RecNo() >= 0 ? esc.IndiceCampo(QStringLiteral("Nombre")) : -1;
    if (id.isNull()) {
        setWindowTitle(m_def.titulo);
        return;
    }
    const QString nombre = campo >= 0 ? esc.Valor(campo).toString() : QString();
    setWindowTitle(m_def.titulo + QStringLiteral(" - Escenario ") + id.toString()
        + (nombre.isEmpty() ? QString() : QStringLiteral(": ") + nombre));
}

void VentanaParametros::Activada()
{
    if (!m_ds)
        return;
    const QVariantList claves = claveActual();
    const auto igual = [this](const char* param, const QVariant& v) {
        const QVariant p = m_ds->Param(QString::fromLatin1(param));
        return p.isNull() || v.isNull() ? p.isNull() && v.isNull() : p.toLongLong() == v.toLongLong();
    };
    const bool mismo
        = igual("idVersion", claves[0]) && igual("idProyecto", claves[1]) && igual("idEscenario", claves[2]);
    // An edit of the row shown goes on while the scenario is the same.
    if (m_ds->Editing() && mismo)
        return;
    if (m_ds->Editing()) {
        try {
            Kit().PreguntarGuardarAlSalir(this);
        } catch (const ErrorUsuario& e) {
            // Not saved: the window keeps the row and the edit of its scenario.
            MostrarError(e.texto());
            return;
        }
        if (m_ds->Editing())
            m_ds->Cancel();
    }
    FormCreate();
}

void VentanaParametros::FormCreate()
{
    TModulo& modulo = Kit().modulo();
    const QVariantList claves = claveActual();
    // A missing key would open another scenario's row: no row at all instead.
    const bool completa = std::none_of(claves.begin(), claves.end(), [](const QVariant& v) { return v.isNull(); });
    m_ds->Close();
    m_ds->SetParam(QStringLiteral("idVersion"), completa ? QVariant(claves[0].toInt()) : QVariant());
    m_ds->SetParam(QStringLiteral("idProyecto"), completa ? QVariant(claves[1].toInt()) : QVariant());
    m_ds->SetParam(QStringLiteral("idEscenario"), completa ? QVariant(claves[2].toInt()) : QVariant());
    m_ds->Open();
    wwDataInspector1->setEnabled(!m_ds->IsEmpty());
    nombrarEscenario();
    if (m_def.numero == 3) {
        DataSet& modos = modulo.mainData().ModosTrafico;
        if (!modos.Active())
            modos.Open();
    }
}

QWidget* VentanaParametros::Editor(const QString& columna) const
{
    for (int fila = 0; fila < wwDataInspector1->rowCount(); ++fila)
        if (QWidget* w = wwDataInspector1->cellWidget(fila, 1);
            w && w->objectName().compare(columna, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void VentanaParametros::showEvent(QShowEvent* e)
{
    VentanaMdi::showEvent(e);
    // The frame takes the size (inside the main window the frame holds the window): wide
    // enough for titles and values, tall enough for the rows; the registry keeps it on screen.
    QWidget* marco = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const int bordes = marco == this ? 0 : marco->width() - width();
    const int filas = wwDataInspector1->verticalHeader()->length() + wwDataInspector1->horizontalHeader()->height();
    const int alto
        = std::max(marco->height(), std::min(AltoMaximo, marco->height() - wwDataInspector1->height() + filas + 4));
    // The titles' column holds the longest title whole in the font in use.
    int titulos = m_def.anchoTitulos;
    const QFontMetrics letra(wwDataInspector1->font());
    for (const FilaParametro& f : m_def.filas)
        titulos = std::max(titulos, letra.horizontalAdvance(f.titulo) + 2 * Sangria);
    const int ancho = std::max(AnchoVentana, AnchoVentana - m_def.anchoTitulos + titulos);
    if (!e->spontaneous() && marco->width() < ancho + bordes)
        RegistroVentanas::Redimensionar(this, QSize(ancho + bordes, alto));
    wwDataInspector1->setColumnWidth(0, titulos + Sangria);
}

bool VentanaParametros::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter moves to the next row's editor.
    if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            for (int fila = 0; fila < wwDataInspector1->rowCount(); ++fila) {
                if (wwDataInspector1->cellWidget(fila, 1) != objeto)
                    continue;
                for (int siguiente = fila + 1; siguiente < wwDataInspector1->rowCount(); ++siguiente) {
                    QWidget* w = wwDataInspector1->cellWidget(siguiente, 1);
                    if (w && w->isEnabled()) {
                        w->setFocus();
                        wwDataInspector1->setCurrentCell(siguiente, 1);
                        break;
                    }
                }
                return true;
            }
        }
    }
    return VentanaMdi::eventFilter(objeto, evento);
}

} // namespace peln
