! structnum: the twelve routines of structnum.h as explicit Fortran interfaces, for a host program
! written in Fortran:
!
!     use structnum
!
! structnum.h documents every argument (direction, size, units, limits); the interfaces below
! repeat its names, shapes and intents. Each routine is a subroutine called by its plain upper-case
! name (bind(C, name="...")); every argument, scalar or array, is passed by address (no VALUE),
! integers are integer(c_int32_t) and reals real(c_double). Arrays are column-major with indices
! from 1, as in the header; tables carry their leading dimension, which may exceed the rows in use.
!
! Compile this file with the host program, with the host's own compiler (a compiled .mod file
! belongs to one compiler and version, so the module ships as source). The .F90 suffix makes
! gfortran run the C preprocessor over it (-cpp does the same for any name):
!
!     gfortran -c structnum.F90                                  Linux, or the cdecl DLL
!     i686-w64-mingw32-gfortran -DSTRUCTNUM_STDCALL -c structnum.F90   the stdcall DLL
!
! The calling convention matters on 32-bit Windows only. structnum.dll is built either with the C
! convention (cdecl, the default: the caller pops the arguments) or, with the CMake option
! STRUCTNUM_STDCALL, with stdcall (the routine pops them). gfortran's preprocessor defines no
! _WIN32, so nothing here guesses: a host of the stdcall DLL defines STRUCTNUM_STDCALL itself
! (-DSTRUCTNUM_STDCALL), which gives every interface the attribute
!
!     !GCC$ ATTRIBUTES STDCALL :: name
!
! Link the import library built with the DLL, structnum.dll.a, never the DLL itself: the stdcall
! import library offers only the decorated names (INITRS@16) and the cdecl one only the plain
! names, so a host whose convention differs from the DLL's fails to link instead of corrupting
! its stack at run time.
module structnum
  use, intrinsic :: iso_c_binding, only: c_double, c_int32_t
  implicit none
  private
  public :: INITRS, SPECFR, FRELST, EQUAL, PEAKS, SPREAD, SPACK, SPSCALE, GETAXS, CQC, TANGTA, &
            CPROPS

  interface

    ! Settings: the four selectors that the spectrum and plotting routines read; call it first.
    subroutine INITRS(abscissaKind, xAxisKind, spectrumKind, yAxisKind) bind(C, name="INITRS")
      import :: c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: INITRS
#endif
      integer(c_int32_t), intent(in) :: abscissaKind, xAxisKind, spectrumKind, yAxisKind
    end subroutine INITRS

    ! One curve of a response spectrum into column `curve` of values (ld x at least curve).
    subroutine SPECFR(record, frequencies, dampings, values, nSamples, ld, nFreq, curve, &
                      timeStep) bind(C, name="SPECFR")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: SPECFR
#endif
      integer(c_int32_t), intent(in) :: nSamples, ld, nFreq, curve
      real(c_double), intent(in) :: record(*), frequencies(*), dampings(*), timeStep
      real(c_double), intent(inout) :: values(ld, *)
    end subroutine SPECFR

    ! The ascending frequency list from up to two frequency lists and one period list.
    subroutine FRELST(firstFrequencies, secondFrequencies, periods, frequencyList, nFirst, &
                      nSecond, nPeriods, nList, useFirst, useSecond, usePeriods) &
        bind(C, name="FRELST")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: FRELST
#endif
      integer(c_int32_t), intent(in) :: nFirst, nSecond, nPeriods, useFirst, useSecond, usePeriods
      integer(c_int32_t), intent(out) :: nList
      real(c_double), intent(in) :: firstFrequencies(*), secondFrequencies(*), periods(*)
      real(c_double), intent(inout) :: frequencyList(*)
    end subroutine FRELST

    ! Resamples a piecewise-linear time function, points(1, k) times and points(2, k) values.
    subroutine EQUAL(points, samples, resample, nSamples, timeStep) bind(C, name="EQUAL")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: EQUAL
#endif
      integer(c_int32_t), intent(in) :: resample, nSamples
      real(c_double), intent(in) :: points(2, *), timeStep
      real(c_double), intent(inout) :: samples(*)
    end subroutine EQUAL

    ! Flags the local peaks of one spectrum curve, for SPREAD.
    subroutine PEAKS(ordinates, peakFlags, nPoints, nPeaks, broadening) bind(C, name="PEAKS")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: PEAKS
#endif
      integer(c_int32_t), intent(in) :: nPoints
      integer(c_int32_t), intent(out) :: nPeaks
      integer(c_int32_t), intent(inout) :: peakFlags(*)
      real(c_double), intent(in) :: ordinates(*), broadening
    end subroutine PEAKS

    ! Broadens the flagged peaks into plateaus; values has the leading dimension nTotal.
    subroutine SPREAD(values, abscissae, peakFlags, nPoints, nTotal, nCurves, broadening) &
        bind(C, name="SPREAD")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: SPREAD
#endif
      integer(c_int32_t), intent(in) :: nPoints, nTotal, nCurves
      integer(c_int32_t), intent(in) :: peakFlags(*)
      real(c_double), intent(inout) :: values(nTotal, *), abscissae(*)
      real(c_double), intent(in) :: broadening
    end subroutine SPREAD

    ! Copies a spectrum table with a scale factor, also between leading dimensions. Scaling in
    ! place, which the C header allows, passes one array as two arguments, one of them modified:
    ! Fortran forbids that, so a Fortran host scales into another array.
    subroutine SPACK(sourceValues, sourceAbscissae, packedValues, packedAbscissae, sourceLd, &
                     nRows, packedLd, nCurves, scale) bind(C, name="SPACK")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: SPACK
#endif
      integer(c_int32_t), intent(in) :: sourceLd, nRows, packedLd, nCurves
      real(c_double), intent(in) :: sourceValues(sourceLd, *), sourceAbscissae(*), scale
      real(c_double), intent(inout) :: packedValues(packedLd, *), packedAbscissae(*)
    end subroutine SPACK

    ! Prepares a spectrum table for a plot and lays out both axes for GETAXS.
    subroutine SPSCALE(abscissae, values, ld, nRows, nCurves) bind(C, name="SPSCALE")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: SPSCALE
#endif
      integer(c_int32_t), intent(in) :: ld, nRows, nCurves
      real(c_double), intent(inout) :: abscissae(*), values(ld, *)
    end subroutine SPSCALE

    ! The two axis layouts of the last SPSCALE, field by field.
    subroutine GETAXS(xDivisions, yDivisions, xDivisionLength, yDivisionLength, xStart, yStart, &
                      xStep, yStep, xFirstDecade, yFirstDecade) bind(C, name="GETAXS")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: GETAXS
#endif
      integer(c_int32_t), intent(out) :: xDivisions, yDivisions, xFirstDecade, yFirstDecade
      real(c_double), intent(out) :: xDivisionLength, yDivisionLength, xStart, yStart, xStep, yStep
    end subroutine GETAXS

    ! The design value of each response item: modal, then directional combination. The three
    ! direction entries are doubles, a direction taking part when its entry is not zero.
    subroutine CQC(results, modal, method, factor, directions, coefficients, nItems, ldModal, &
                   nModes) bind(C, name="CQC")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: CQC
#endif
      integer(c_int32_t), intent(in) :: method, nItems, ldModal, nModes
      real(c_double), intent(out) :: results(*)
      real(c_double), intent(in) :: modal(ldModal, *), factor, directions(3)
      real(c_double), intent(in) :: coefficients(nModes, nModes, 3)
    end subroutine CQC

    ! The three rotation angles (degrees) of a local axis system; cosines(i, j) is the global
    ! component i of local axis j.
    subroutine TANGTA(cosines, angles) bind(C, name="TANGTA")
      import :: c_double
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: TANGTA
#endif
      real(c_double), intent(in) :: cosines(3, 3)
      real(c_double), intent(out) :: angles(3)
    end subroutine TANGTA

    ! The twelve properties of a frame cross-section from its shape code and dimensions.
    subroutine CPROPS(dims, props, code) bind(C, name="CPROPS")
      import :: c_double, c_int32_t
#ifdef STRUCTNUM_STDCALL
      !GCC$ ATTRIBUTES STDCALL :: CPROPS
#endif
      integer(c_int32_t), intent(in) :: code
      real(c_double), intent(in) :: dims(*)
      real(c_double), intent(inout) :: props(12)
    end subroutine CPROPS

  end interface
end module structnum
