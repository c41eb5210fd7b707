! A host program written in Fortran that calls all twelve routines as a structural-analysis host
! does, through the interfaces of module structnum (include/structnum/structnum.F90): every argument
! by address, tables with leading dimensions larger than their rows, and a NaN in every entry that
! structnum.h says is never read. Every result goes to the file named by the first argument, one
! value a line,
!     label  d|i  bits  value
! d for a double (bits: the 16 hexadecimal digits of its 64-bit pattern), i for a 32-bit integer
! (8 digits), so that the files that builds for different platforms write can be compared bit for
! bit (compare.f90). The input data are made with integer arithmetic and +, -, *, / and sqrt only,
! so that they are the same on every platform.
!
! A second argument, 53 or 64, sets the precision of the x87 control word before the first call,
! as the host's compiler would have left it. The x87 control word and the MXCSR are read before
! and after every call and printed on standard output; a call that changes the control word or
! the MXCSR's control bits (the exception flags are status, raised by any inexact operation) stops
! the program with an error.
program host
  use, intrinsic :: iso_c_binding, only: c_double, c_int32_t, c_int64_t
  use structnum
  implicit none

  interface
    integer(c_int32_t) function hostX87ControlWord() bind(C, name="hostX87ControlWord")
      import :: c_int32_t
    end function hostX87ControlWord
    integer(c_int32_t) function hostMxcsr() bind(C, name="hostMxcsr")
      import :: c_int32_t
    end function hostMxcsr
    subroutine hostSetX87Precision(bits) bind(C, name="hostSetX87Precision")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: bits
    end subroutine hostSetX87Precision
  end interface

  ! A quiet NaN with a payload of its own: a never-read entry that leaks into a result shows.
  integer(c_int64_t), parameter :: kNanBits = int(z'7FF80000DEADBEEF', c_int64_t)
  integer(c_int32_t), parameter :: kMxcsrControl = int(z'FFC0', c_int32_t)
  integer(c_int32_t), parameter :: kSamples = 2000, kPoints = 401, kFirst = 20, kSecond = 14
  integer(c_int32_t), parameter :: kPeriods = 10, kRoom = kFirst + kSecond + kPeriods
  integer(c_int32_t), parameter :: kCurves = 3, kItems = 4, kLdModal = 6, kModes = 5
  real(c_double), parameter :: kStep = 0.01_c_double, kBroadening = 10.0_c_double

  real(c_double) :: nan
  integer :: out, nValues = 0, nCalls = 0
  integer(c_int32_t) :: cwStart, mxcsrStart, precision
  integer(c_int64_t) :: seed = 20240611_c_int64_t
  character(len=256) :: path, arg

  ! Data shared by the steps.
  real(c_double) :: points(2, kPoints + 2), record(kSamples)
  real(c_double) :: frequencyList(kRoom + 4)
  real(c_double), allocatable :: spectra(:, :, :), broadened(:, :), broadenedAbscissae(:)
  integer(c_int32_t), allocatable :: flags(:)
  integer(c_int32_t) :: nList, nPeaks, nTotal, ld

  nan = transfer(kNanBits, 1.0_c_double)
  if (command_argument_count() < 1) then
    write (*, '(a)') 'usage: host OUTPUT [53|64]'
    stop 2
  end if
  call get_command_argument(1, path)
  if (command_argument_count() >= 2) then
    call get_command_argument(2, arg)
    read (arg, *) precision
    call hostSetX87Precision(precision)
  end if
  cwStart = hostX87ControlWord()
  mxcsrStart = hostMxcsr()
  write (*, '(a, z4.4, a, z8.8)') 'host: before the first call: x87 control word 0x', cwStart, &
    ', MXCSR 0x', mxcsrStart
  open (newunit=out, file=trim(path), status='replace', action='write')

  call settingsAndAxesBeforeAnyPlot()
  call resample()
  call frequencies()
  call spectrumCurves()
  call peaksAndSpread()
  call scaledCopy()
  call plotLayouts()
  call combinations()
  call directionAngles()
  call sectionProperties()

  close (out)
  write (*, '(a, z4.4, a, z8.8)') 'host: after the last call:   x87 control word 0x', &
    hostX87ControlWord(), ', MXCSR 0x', hostMxcsr()
  write (*, '(a, i0, a, i0, a)') 'host: ', nCalls, ' calls left the floating-point control state as it was; ', &
    nValues, ' values written to ' // trim(path)

contains

  ! After each call: the control state must be the one the host started with.
  subroutine called(routine)
    character(len=*), intent(in) :: routine
    integer(c_int32_t) :: cw, mxcsr
    nCalls = nCalls + 1
    cw = hostX87ControlWord()
    mxcsr = hostMxcsr()
    if (cw /= cwStart .or. iand(mxcsr, kMxcsrControl) /= iand(mxcsrStart, kMxcsrControl)) then
      write (*, '(a, a, a, z4.4, a, z4.4, a, z8.8, a, z8.8)') 'host: ', routine, &
        ' changed the floating-point state: x87 control word 0x', cwStart, ' -> 0x', cw, &
        ', MXCSR 0x', mxcsrStart, ' -> 0x', mxcsr
      error stop 1
    end if
  end subroutine called

  ! The bits of a double (16 hexadecimal digits) or of a 32-bit integer (8).
  function hex(bits, digits) result(text)
    integer(c_int64_t), intent(in) :: bits
    integer, intent(in) :: digits
    character(len=digits) :: text
    character(len=16), parameter :: kDigits = '0123456789ABCDEF'
    integer :: k, nibble
    do k = 1, digits
      nibble = int(ibits(bits, 4 * (digits - k), 4))
      text(k:k) = kDigits(nibble + 1:nibble + 1)
    end do
  end function hex

  subroutine putd(label, x)
    character(len=*), intent(in) :: label
    real(c_double), intent(in) :: x
    write (out, '(a, " d ", a, 1x, es25.16e3)') label, hex(transfer(x, 0_c_int64_t), 16), x
    nValues = nValues + 1
  end subroutine putd

  subroutine puti(label, n)
    character(len=*), intent(in) :: label
    integer(c_int32_t), intent(in) :: n
    write (out, '(a, " i ", a, 1x, i0)') label, hex(int(n, c_int64_t), 8), n
    nValues = nValues + 1
  end subroutine puti

  function lab(name, i, j, k) result(text)
    character(len=*), intent(in) :: name
    integer, intent(in) :: i
    integer, intent(in), optional :: j, k
    character(len=:), allocatable :: text
    character(len=64) :: buffer
    if (present(k)) then
      write (buffer, '(a, "(", i0, ",", i0, ",", i0, ")")') name, i, j, k
    else if (present(j)) then
      write (buffer, '(a, "(", i0, ",", i0, ")")') name, i, j
    else
      write (buffer, '(a, "(", i0, ")")') name, i
    end if
    text = trim(buffer)
  end function lab

  ! A pseudo-random double in [-1, 1), from a linear congruential generator (exact in integers).
  real(c_double) function uniform()
    seed = mod(seed * 1103515245_c_int64_t + 12345_c_int64_t, 2147483648_c_int64_t)
    uniform = real(seed, c_double) / 1073741824.0_c_double - 1.0_c_double
  end function uniform

  subroutine putAxes(name)
    character(len=*), intent(in) :: name
    integer(c_int32_t) :: xDivisions, yDivisions, xFirstDecade, yFirstDecade
    real(c_double) :: xDivisionLength, yDivisionLength, xStart, yStart, xStep, yStep
    call GETAXS(xDivisions, yDivisions, xDivisionLength, yDivisionLength, xStart, yStart, &
                xStep, yStep, xFirstDecade, yFirstDecade)
    call called('GETAXS')
    call puti(name // '.xDivisions', xDivisions)
    call puti(name // '.yDivisions', yDivisions)
    call putd(name // '.xDivisionLength', xDivisionLength)
    call putd(name // '.yDivisionLength', yDivisionLength)
    call putd(name // '.xStart', xStart)
    call putd(name // '.yStart', yStart)
    call putd(name // '.xStep', xStep)
    call putd(name // '.yStep', yStep)
    call puti(name // '.xFirstDecade', xFirstDecade)
    call puti(name // '.yFirstDecade', yFirstDecade)
  end subroutine putAxes

  subroutine settingsAndAxesBeforeAnyPlot()
    call INITRS(1_c_int32_t, 1_c_int32_t, 1_c_int32_t, 1_c_int32_t)
    call called('INITRS')
    call putAxes('GETAXS.beforeSPSCALE')
  end subroutine settingsAndAxesBeforeAnyPlot

  ! A ground-acceleration record: EQUAL resamples 401 points, 0.05 apart with a jump at point 101,
  ! at the step 0.01. The points beyond the segment that reaches the last sample are never read.
  subroutine resample()
    real(c_double) :: zeros(4)
    integer :: k
    do k = 1, kPoints
      points(1, k) = real(k - 1, c_double) * 0.05_c_double
      points(2, k) = 3.5_c_double * uniform()
    end do
    points(1, 101) = points(1, 100)
    points(:, kPoints + 1:) = nan
    call EQUAL(points, record, 1_c_int32_t, kSamples, kStep)
    call called('EQUAL')
    do k = 1, kSamples, 7
      call putd(lab('EQUAL.sample', k), record(k))
    end do
    call putd(lab('EQUAL.sample', int(kSamples)), record(kSamples))
    ! Without resampling the points are not read at all.
    zeros = nan
    call EQUAL(points(:, kPoints + 1:), zeros, 0_c_int32_t, 3_c_int32_t, kStep)
    call called('EQUAL')
    do k = 1, 4
      call putd(lab('EQUAL.zeros', k), zeros(k))
    end do
  end subroutine resample

  ! Frequencies 0.5 .. 10, 12 .. 36 with two near-duplicates, and the periods 0.04 .. 0.4; then
  ! once more without the second list, which is then all NaN.
  subroutine frequencies()
    real(c_double) :: first(kFirst), second(kSecond), periods(kPeriods), list(kRoom)
    integer(c_int32_t) :: n
    integer :: k
    do k = 1, kFirst
      first(k) = real(k, c_double) * 0.5_c_double
    end do
    do k = 1, kSecond - 2
      second(k) = 10.0_c_double + real(k, c_double) * 2.0_c_double
    end do
    second(kSecond - 1) = 2.000008_c_double
    second(kSecond) = 1.0000001_c_double
    do k = 1, kPeriods
      periods(k) = real(k, c_double) * 0.04_c_double
    end do
    frequencyList = nan
    call FRELST(first, second, periods, frequencyList, kFirst, kSecond, kPeriods, nList, &
                1_c_int32_t, 1_c_int32_t, 1_c_int32_t)
    call called('FRELST')
    call puti('FRELST.nList', nList)
    do k = 1, size(frequencyList)
      call putd(lab('FRELST.frequencyList', k), frequencyList(k))
    end do
    second = nan
    list = nan
    call FRELST(first, second, periods, list, kFirst, kSecond, kPeriods, n, 1_c_int32_t, &
                0_c_int32_t, 1_c_int32_t)
    call called('FRELST')
    call puti('FRELST.withoutSecond.nList', n)
    do k = 1, size(list)
      call putd(lab('FRELST.withoutSecond.frequencyList', k), list(k))
    end do
  end subroutine frequencies

  ! The five spectral quantities, three dampings each, into tables of leading dimension
  ! nList + 3; of the damping ratios only the curve's own entry is read.
  subroutine spectrumCurves()
    real(c_double), parameter :: kDampings(kCurves) = [0.0_c_double, 0.02_c_double, 0.05_c_double]
    real(c_double) :: dampings(kCurves)
    integer(c_int32_t) :: kind, curve
    integer :: row
    ld = nList + 3
    allocate (spectra(ld, kCurves, 5))
    spectra = nan
    do kind = 1, 5
      call INITRS(1_c_int32_t, 1_c_int32_t, kind, 1_c_int32_t)
      call called('INITRS')
      do curve = 1, kCurves
        dampings = nan
        dampings(curve) = kDampings(curve)
        call SPECFR(record, frequencyList, dampings, spectra(:, :, kind), kSamples, ld, nList, &
                    curve, kStep)
        call called('SPECFR')
      end do
      do curve = 1, kCurves
        do row = 1, ld
          call putd(lab('SPECFR', int(kind), int(curve), row), spectra(row, curve, kind))
        end do
      end do
    end do
  end subroutine spectrumCurves

  ! The peaks of the 5 %-damped absolute accelerations, broadened by 10 % over all three curves:
  ! SPACK repacks the table to the leading dimension nTotal that SPREAD takes; the rows that
  ! SPREAD appends hold NaN on entry, as do the rows of the source table below nList.
  subroutine peaksAndSpread()
    integer(c_int32_t) :: none
    integer :: row, curve
    allocate (flags(nList + 2))
    flags = -7
    call PEAKS(spectra(:, 3, 4), flags, nList, nPeaks, kBroadening)
    call called('PEAKS')
    call puti('PEAKS.nPeaks', nPeaks)
    do row = 1, size(flags)
      call puti(lab('PEAKS.peakFlags', row), flags(row))
    end do
    call PEAKS(spectra(:, 3, 4), flags, nList, none, 0.5e-5_c_double)
    call called('PEAKS')
    call puti('PEAKS.belowTolerance.nPeaks', none)
    call PEAKS(spectra(:, 3, 4), flags, nList, nPeaks, kBroadening)
    call called('PEAKS')

    nTotal = nList + 2 * nPeaks
    allocate (broadened(nTotal, kCurves), broadenedAbscissae(nTotal))
    broadened = nan
    broadenedAbscissae = nan
    spectra(nList + 1:, :, 4) = nan
    call SPACK(spectra(:, :, 4), frequencyList, broadened, broadenedAbscissae, ld, nList, nTotal, &
               kCurves, 1.0_c_double)
    call called('SPACK')
    call SPREAD(broadened, broadenedAbscissae, flags, nList, nTotal, kCurves, kBroadening)
    call called('SPREAD')
    call puti('SPREAD.nTotal', nTotal)
    do row = 1, nTotal
      call putd(lab('SPREAD.abscissae', row), broadenedAbscissae(row))
    end do
    do curve = 1, kCurves
      do row = 1, nTotal
        call putd(lab('SPREAD.values', row, curve), broadened(row, curve))
      end do
    end do
  end subroutine peaksAndSpread

  ! The broadened table in units of g, into a table of leading dimension nTotal + 4 whose other
  ! rows stay NaN.
  subroutine scaledCopy()
    real(c_double), allocatable :: packed(:, :), packedAbscissae(:)
    integer :: row, curve
    allocate (packed(nTotal + 4, kCurves), packedAbscissae(nTotal + 1))
    packed = nan
    packedAbscissae = nan
    call SPACK(broadened, broadenedAbscissae, packed, packedAbscissae, nTotal, nTotal, nTotal + 4, &
               kCurves, 1.0_c_double / 9.80665_c_double)
    call called('SPACK')
    do row = 1, nTotal + 1
      call putd(lab('SPACK.abscissae', row), packedAbscissae(row))
    end do
    do curve = 1, kCurves
      do row = 1, nTotal + 4
        call putd(lab('SPACK.values', row, curve), packed(row, curve))
      end do
    end do
  end subroutine scaledCopy

  ! Two plots of the broadened table, in a table of leading dimension nTotal + 2 whose last rows
  ! are NaN (neither scanned nor touched): against period with a logarithmic x axis and a linear
  ! y axis, and against frequency with a linear x axis and a logarithmic y axis.
  subroutine plotLayouts()
    real(c_double), allocatable :: plot(:, :), abscissae(:)
    integer(c_int32_t) :: settings(4, 2)
    integer :: row, curve, p
    character(len=8) :: name
    settings = reshape([2, 2, 4, 1, 1, 1, 4, 2], [4, 2])
    allocate (plot(nTotal + 2, kCurves), abscissae(nTotal + 1))
    do p = 1, 2
      write (name, '("SPSCALE", i1)') p
      plot = nan
      plot(1:nTotal, :) = broadened
      abscissae = nan
      abscissae(1:nTotal) = broadenedAbscissae
      call INITRS(settings(1, p), settings(2, p), settings(3, p), settings(4, p))
      call called('INITRS')
      call SPSCALE(abscissae, plot, nTotal + 2, nTotal, kCurves)
      call called('SPSCALE')
      do row = 1, nTotal + 1
        call putd(lab(trim(name) // '.abscissae', row), abscissae(row))
      end do
      do curve = 1, kCurves
        do row = 1, nTotal + 2
          call putd(lab(trim(name) // '.values', row, curve), plot(row, curve))
        end do
      end do
      call putAxes('GETAXS.' // trim(name))
    end do
  end subroutine plotLayouts

  ! Four items (the third all zero, a zero mode in the second) of five modes, modal(ldModal = 6,
  ! 5) with NaN below the items; mode-pair coefficients of the usual correlation formula for
  ! 5 %, 2 % and 8 % damping, NaN above the diagonal, and NaN for a direction that takes no part.
  subroutine combinations()
    real(c_double), parameter :: kOmega(kModes) = [1.0_c_double, 1.3_c_double, 2.1_c_double, &
                                                   2.2_c_double, 5.0_c_double]
    real(c_double), parameter :: kZeta(3) = [0.05_c_double, 0.02_c_double, 0.08_c_double]
    real(c_double), parameter :: kFactors(3) = [0.3_c_double, 0.0_c_double, -1.0_c_double]
    integer(c_int32_t), parameter :: kMethods(5) = [0, 1, 2, 3, 7]
    real(c_double) :: modal(kLdModal, kModes), coefficients(kModes, kModes, 3)
    real(c_double) :: directions(3, 3), used(kModes, kModes, 3), results(kItems + 1), r, z
    integer :: i, m, k, d, set, f, c
    modal = nan
    do m = 1, kModes
      do i = 1, kItems
        modal(i, m) = 10.0_c_double * uniform()
      end do
    end do
    modal(3, :) = 0.0_c_double
    modal(2, 4) = -0.0_c_double
    coefficients = nan
    do d = 1, 3
      z = kZeta(d)
      do m = 1, kModes
        do k = m, kModes
          r = kOmega(m) / kOmega(k)
          coefficients(k, m, d) = 8.0_c_double * z * z * (1.0_c_double + r) * (r * sqrt(r)) / &
            ((1.0_c_double - r * r) * (1.0_c_double - r * r) + &
             4.0_c_double * z * z * r * (1.0_c_double + r) * (1.0_c_double + r))
        end do
      end do
    end do
    directions(:, 1) = [1.0_c_double, 1.0_c_double, 1.0_c_double]
    directions(:, 2) = [1.0_c_double, 2.5_c_double, 0.0_c_double]
    directions(:, 3) = [0.0_c_double, -0.0_c_double, 0.0_c_double]
    do set = 1, 3
      used = coefficients
      do d = 1, 3
        if (directions(d, set) == 0.0_c_double) used(:, :, d) = nan
      end do
      do f = 1, size(kFactors)
        do c = 1, size(kMethods)
          results = nan
          call CQC(results, modal, kMethods(c), kFactors(f), directions(:, set), used, kItems, &
                   kLdModal, kModes)
          call called('CQC')
          do i = 1, kItems + 1
            call putd(lab('CQC', set, 10 * f + int(kMethods(c)), i), results(i))
          end do
        end do
      end do
    end do
    results = nan
    call CQC(results, modal, 0_c_int32_t, 0.3_c_double, directions(:, 1), coefficients, kItems, &
             kLdModal, 0_c_int32_t)
    call called('CQC')
    do i = 1, kItems + 1
      call putd(lab('CQC.noModes', i), results(i))
    end do
  end subroutine combinations

  ! Direction cosines, entries 7 and 8 (C(1,3), C(2,3)) always NaN; in the vertical cases only
  ! entries 3, 4 and 5 are read, and all others are NaN.
  subroutine directionAngles()
    integer, parameter :: kCases = 12
    real(c_double) :: cosines(9, kCases), angles(3)
    integer :: c, k
    real(c_double) :: n
    n = nan
    cosines(:, 1) = [1.0_c_double, 0.0_c_double, 0.0_c_double, 0.0_c_double, 1.0_c_double, &
                     0.0_c_double, n, n, 1.0_c_double]
    cosines(:, 2) = [0.0_c_double, 1.0_c_double, 0.0_c_double, -1.0_c_double, 0.0_c_double, &
                     0.0_c_double, n, n, 1.0_c_double]
    cosines(:, 3) = [1.0_c_double, 0.0_c_double, 0.0_c_double, 0.0_c_double, 0.0_c_double, &
                     1.0_c_double, n, n, 0.0_c_double]
    cosines(:, 4) = [0.813798_c_double, 0.469846_c_double, -0.34202_c_double, -0.44097_c_double, &
                     0.882564_c_double, 0.163176_c_double, n, n, 0.925417_c_double]
    cosines(:, 5) = [n, n, -1.0_c_double, 0.6_c_double, 0.8_c_double, n, n, n, n]
    cosines(:, 6) = [n, n, 1.0_c_double, -0.6_c_double, 0.8_c_double, n, n, n, n]
    cosines(:, 7) = [n, n, 1.0000001_c_double, 0.28_c_double, 0.96_c_double, n, n, n, n]
    cosines(:, 8) = [-1.0_c_double, -0.0_c_double, 0.0_c_double, 0.0_c_double, -1.0_c_double, &
                     0.0_c_double, n, n, 1.0_c_double]
    cosines(:, 9) = [0.0_c_double, 0.0_c_double, 0.0_c_double, 0.0_c_double, 0.0_c_double, &
                     0.0_c_double, n, n, 0.0_c_double]
    ! The rotation of the quaternion (1, 2, 3, 4), entries in thirtieths.
    cosines(:, 10) = [-20.0_c_double, 20.0_c_double, 10.0_c_double, 4.0_c_double, -10.0_c_double, &
                      28.0_c_double, 22.0_c_double, 20.0_c_double, 4.0_c_double] / 30.0_c_double
    cosines(7:8, 10) = n
    cosines(:, 11) = [2.0_c_double, 1.0_c_double, 0.5_c_double, 0.3_c_double, 4.0_c_double, &
                      -1.0_c_double, n, n, -3.0_c_double]
    cosines(:, 12) = [0.6_c_double, 0.0_c_double, -0.8_c_double, 0.0_c_double, 1.0_c_double, &
                      0.0_c_double, n, n, 0.6_c_double]
    do c = 1, kCases
      call TANGTA(cosines(:, c), angles)
      call called('TANGTA')
      do k = 1, 3
        call putd(lab('TANGTA', c, k), angles(k))
      end do
    end do
  end subroutine directionAngles

  ! Every shape code, the positions a shape does not use NaN; code 0 before any shape (twelve
  ! zeros) and after the last (its record), code 10 (props untouched).
  subroutine sectionProperties()
    integer, parameter :: kCases = 15
    integer(c_int32_t), parameter :: kCodes(kCases) = [0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 9, 11, &
                                                       10, 0]
    real(c_double) :: dims(6, kCases), props(12)
    integer :: c, k
    real(c_double) :: n
    n = nan
    dims(:, 1) = n
    dims(:, 2) = [0.6_c_double, 0.3_c_double, 0.02_c_double, 0.012_c_double, 0.25_c_double, &
                  0.018_c_double]
    dims(:, 3) = [0.3_c_double, 0.09_c_double, 0.014_c_double, 0.008_c_double, n, n]
    dims(:, 4) = [0.2_c_double, 0.15_c_double, 0.012_c_double, 0.009_c_double, n, n]
    dims(:, 5) = [0.15_c_double, 0.1_c_double, 0.012_c_double, 0.01_c_double, n, n]
    dims(:, 6) = [0.15_c_double, 0.21_c_double, 0.012_c_double, 0.01_c_double, 0.01_c_double, n]
    dims(:, 7) = [0.3_c_double, 0.2_c_double, 0.01_c_double, 0.012_c_double, n, n]
    dims(:, 8) = [0.273_c_double, n, n, 0.01_c_double, n, n]
    dims(:, 9) = [0.3_c_double, n, n, 0.0_c_double, n, n]
    dims(:, 10) = [0.3_c_double, n, n, -0.0_c_double, n, n]
    dims(:, 11) = [0.5_c_double, 0.25_c_double, n, n, n, n]
    dims(:, 12) = [0.273_c_double, n, n, 0.01_c_double, n, n]
    dims(:, 13) = [0.3_c_double, 0.2_c_double, 0.014_c_double, 0.008_c_double, 0.01_c_double, n]
    dims(:, 14) = n
    dims(:, 15) = n
    do c = 1, kCases
      props = [(real(k, c_double), k = 1, 12)]
      call CPROPS(dims(:, c), props, kCodes(c))
      call called('CPROPS')
      do k = 1, 12
        call putd(lab('CPROPS', c, int(kCodes(c)), k), props(k))
      end do
    end do
  end subroutine sectionProperties

end program host
